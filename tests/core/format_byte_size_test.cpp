/*
 * Checks formatByteSize, which takes the grouping and decimal separators as arguments. Counts
 * below 1024 stay in bytes, with the singular for 1. Larger ones are divided by a power of 1024
 * and shown with three decimals, GB being the largest unit.
 */
#include "core/format_byte_size.h"

#include <gtest/gtest.h>

#include <limits>

using rowcrate::formatByteSize;

TEST(FormatByteSize, UnitsGroupingAndRounding)
{
    const struct {
        qint64 bytes;
        const char *expected;
    } cases[] = {
        {1, "1 byte"},
        {0, "0 bytes"},
        {2, "2 bytes"},
        {1023, "1,023 bytes"},
        {-1234567, "-1,234,567 bytes"},
        {1024, "1.000 KB"},
        {1025, "1.001 KB"}, // 1.0009765625
        {1536, "1.500 KB"},
        {1088, "1.063 KB"}, // exactly 1.0625: ties round away from zero
        {1048575, "1,023.999 KB"},
        {1048576, "1.000 MB"},
        {1572864, "1.500 MB"},
        {1073741823, "1,024.000 MB"}, // just below 1 GiB rounds up within MB
        {1073741824, "1.000 GB"},
        {5905580032, "5.500 GB"},
        {std::numeric_limits<qint64>::max(), "8,589,934,592.000 GB"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatByteSize(c.bytes, QStringLiteral(","), QStringLiteral(".")),
                  QString::fromLatin1(c.expected))
            << c.bytes;
    }
}

TEST(FormatByteSize, UsesGivenSeparators)
{
    EXPECT_EQ(formatByteSize(1048576000, QStringLiteral("."), QStringLiteral(",")),
              QStringLiteral("1.000,000 MB"));
    // 1040000 / 1024 = 1015.625, grouped with a no-break space and written with a decimal comma.
    EXPECT_EQ(formatByteSize(1040000, QString(QChar(0x00A0)), QStringLiteral(",")),
              QString::fromUtf8("1\u00A0015,625 KB"));
}

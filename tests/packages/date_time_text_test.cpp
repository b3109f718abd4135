/*
 * Tests DateTimeText in both directions: formatting millisecond epoch values as text chosen by
 * column type, and strict parsing of that text back to values. text() calls format into a stack
 * buffer of kMaxLength characters and keeps as many characters as format reports writing, so a
 * value with no text form gives an empty string. at() builds UTC instants, so the expected values
 * do not depend on the local time zone.
 */
#include "packages/date_time_text.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace rowcrate;

namespace
{

std::string text(FieldType type, qint64 msecs)
{
    char out[DateTimeText::kMaxLength];
    return std::string(out, static_cast<size_t>(DateTimeText::format(type, msecs, out)));
}

qint64 at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

TEST(DateTimeText, FormatsByColumnType)
{
    EXPECT_EQ(text(FieldType::Date, at(2024, 2, 29)), "2024-02-29");
    // A Date value with a non-zero time of day is written with its full time.
    EXPECT_EQ(text(FieldType::Date, at(2024, 2, 29, 0, 0, 0, 1)), "2024-02-29 00:00:00.001");
    // A Time value within the first day is written as time of day only.
    EXPECT_EQ(text(FieldType::Time, 13 * 3600000 + 7), "13:00:00.007");
    // A negative Time value, one millisecond before the epoch, is written as a full date and time
    // instead.
    EXPECT_EQ(text(FieldType::Time, -1), "1969-12-31 23:59:59.999");
    EXPECT_EQ(text(FieldType::DateTime, at(1, 1, 1)), "0001-01-01 00:00:00.000");
    // Only years 1 to 9999 have a text form. One millisecond outside either end gives empty text.
    EXPECT_EQ(text(FieldType::DateTime, at(1, 1, 1) - 1), "") << "year 0 has no text form";
    EXPECT_EQ(text(FieldType::DateTime, at(9999, 12, 31, 23, 59, 59, 999) + 1), "");
}

TEST(DateTimeText, TheEndsOf64BitValuesHaveNoTextForm)
{
    for (const qint64 value :
         {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min() + 1,
          std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 1}) {
        for (const FieldType type : {FieldType::Date, FieldType::Time, FieldType::DateTime})
            EXPECT_EQ(text(type, value), "") << value;
    }
}

TEST(DateTimeText, ParsesOnlyRealDatesAndTimes)
{
    // A value of nullopt means the text must be refused.
    const struct {
        const char *text;
        std::optional<qint64> value;
    } cases[] = {
        {"2024-02-29", at(2024, 2, 29)},
        {"2024-02-29 10:20", at(2024, 2, 29, 10, 20)},
        {"2024-02-29T10:20:30", at(2024, 2, 29, 10, 20, 30)},
        {"2024-02-29 10:20:30.045", at(2024, 2, 29, 10, 20, 30, 45)},
        {"23:59:59.999", 86399999},
        {"2023-02-29", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"24:00:00", std::nullopt},
        {"2024-02-29 10:20:30.4", std::nullopt},
        {"2024-02-29 ", std::nullopt},
        {"2024-2-9", std::nullopt},
        {"", std::nullopt},
        {"12", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateTimeText::parse(c.text), c.value) << c.text;
}

TEST(DateTimeText, RoundTripsAndSortsLikeTheValues)
{
    // The fixed seed makes the 20000 values the same on every run.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<qint64> any(at(1, 1, 1), at(9999, 12, 31, 23, 59, 59, 999));
    std::string previous;
    qint64 previousValue = 0;
    for (int i = 0; i < 20000; ++i) {
        const qint64 value = any(random);
        const std::string t = text(FieldType::DateTime, value);
        ASSERT_EQ(DateTimeText::parse(QByteArrayView(t.data(), qsizetype(t.size()))), value) << t;
        if (i > 0) {
            // The text compares in the same order as the values, because every field is
            // zero-padded to a fixed width.
            ASSERT_EQ(t < previous, value < previousValue) << t << " vs " << previous;
        }
        previous = t;
        previousValue = value;
    }
}

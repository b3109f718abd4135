/*
 * Checks that CellTextFormatter::text renders every cell exactly as MemoryTable::displayText does,
 * across three tables. The first mixes integer, Boolean, text, binary and float storage. The
 * second holds 20000 pseudo-random floats, and the third has date-time, date and time columns fed
 * the same millisecond counts. Each test only fills a table and hands it to expectSameTexts, which
 * compares the two texts cell by cell.
 */
#include "core/cell_text_formatter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

using namespace rowcrate;

namespace
{

/// Every cell of the table shows the same text through the formatter as through displayText().
void expectSameTexts(const MemoryTable &table)
{
    // A single formatter is reused for every cell, so the comparison also covers its results
    // across many calls; rows go by stored index rather than display position.
    CellTextFormatter formatter;
    for (qsizetype row = 0; row < table.storedRowCount(); ++row) {
        for (int col = 0; col < table.fieldCount(); ++col) {
            const QString expected = table.displayText(row, col);
            // ASSERT rather than EXPECT ends the helper at the first mismatch, so one bad value
            // does not flood the output; the message names the stored row and the field.
            ASSERT_EQ(formatter.text(table, row, col).toString(), expected)
                << "row " << row << ", column " << table.field(col).name.toStdString();
        }
    }
}

} // namespace

TEST(CellTextFormatter, ShowsWhatDisplayTextShowsForEveryStorage)
{
    MemoryTable t;
    t.setFields({FieldDef::of("i", FieldType::LargeInt), FieldDef::of("b", FieldType::Boolean),
                 FieldDef::of("s", FieldType::WideString, 20), FieldDef::of("y", FieldType::Blob),
                 FieldDef::of("f", FieldType::Float)});
    const qint64 ints[] = {0, -1, 7, std::numeric_limits<qint64>::min(),
                           std::numeric_limits<qint64>::max()};
    const double floats[] = {0.0,
                             -0.0,
                             0.1,
                             -2.5,
                             1e15,
                             1e16,
                             123456789012345678.0,
                             1e-5,
                             0.0001,
                             1.0 / 3,
                             5e-324,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    // Sixteen rows, one per float, while the other columns cycle through their own patterns: ints
    // repeat every five rows, so row 5 holds 0 again and row 8 the smallest qint64.
    for (size_t k = 0; k < std::size(floats); ++k) {
        const qsizetype r = t.appendRow();
        t.setInt(r, 0, ints[k % std::size(ints)]);
        t.setBool(r, 1, k % 2 == 0);
        // Every third row stores an empty string rather than NULL, the others a non-ASCII text.
        t.setText(r, 2, k % 3 == 0 ? u"" : u"Zoë");
        // Binary values grow by 100 bytes per row, from empty at row 0 to 1500 bytes at row 15.
        t.setBytes(r, 3, QByteArray(static_cast<int>(k * 100), 'x'));
        t.setFloat(r, 4, floats[k]);
    }
    t.appendRow(); // all NULL
    expectSameTexts(t);
}

TEST(CellTextFormatter, ShowsWhatDisplayTextShowsForManyFloats)
{
    MemoryTable t;
    t.setFields({FieldDef::of("f", FieldType::Float)});
    std::mt19937_64 random(42);
    // The exponent runs past both ends of the double range, so the products include zeros,
    // subnormals and infinities as well as ordinary numbers.
    std::uniform_real_distribution<double> exponent(-330, 310);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    for (int k = 0; k < 20000; ++k) {
        const qsizetype r = t.appendRow();
        double value = mantissa(random) * std::pow(10.0, exponent(random));
        // Every fourth value becomes a two-decimal amount, e.g. a mantissa of 3.14159 gives
        // round(314159.0) / 100 = 3141.59.
        if (k % 4 == 0)
            value = std::round(mantissa(random) * 100000) / 100; // money-like
        // Multiples of seven are overwritten last, so rows such as 0 and 28 get raw bits even
        // though they are also multiples of four.
        if (k % 7 == 0)
            value = std::bit_cast<double>(random()); // any bit pattern, NaNs included
        t.setFloat(r, 0, value);
    }
    expectSameTexts(t);
}

TEST(CellTextFormatter, ShowsWhatDisplayTextShowsForDatesAndTimes)
{
    MemoryTable t;
    t.setFields({FieldDef::of("dt", FieldType::DateTime), FieldDef::of("d", FieldType::Date),
                 FieldDef::of("t", FieldType::Time)});
    const qint64 day = 86'400'000;
    // Around the epoch, leap days, the first and last years shown in four digits, and beyond.
    std::vector<qint64> values = {0,
                                  -1,
                                  day - 1,
                                  -day,
                                  951'782'400'000 /* 2000-02-29 */,
                                  -62'135'596'800'000 /* 0001-01-01 */,
                                  -62'135'596'800'001,
                                  253'402'300'799'999 /* 9999-12-31 23:59:59.999 */,
                                  253'402'300'800'000};
    std::mt19937_64 random(7);
    // The random range starts below the 0001-01-01 value above and ends past the 9999 one, so
    // years outside four digits appear on both sides.
    std::uniform_int_distribution<qint64> any(-80'000'000'000'000, 260'000'000'000'000);
    for (int k = 0; k < 20000; ++k)
        values.push_back(any(random));
    for (const qint64 msecs : values) {
        const qsizetype r = t.appendRow();
        // The same count goes into all three columns, so each type's rendering of it is compared.
        for (int col = 0; col < 3; ++col)
            t.setDateTimeMsecs(r, col, msecs);
    }
    expectSameTexts(t);
}

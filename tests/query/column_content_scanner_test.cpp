/*
 * Checks ColumnContentScanner against MemoryTable::displayText. For every field type,
 * displayLength must equal the length of a cell's display text. longestRows must return the row
 * indices of the longest non-empty texts, longest first. The float test compares its result with a
 * full sort of 20000 lengths, because the scan skips floats whose length bound cannot win.
 */
#include "query/column_content_scanner.h"

#include "support/query_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace rowcrate;

TEST(ColumnContentScanner, LengthsMatchTheDisplayTexts)
{
    MemoryTable t;
    t.setFields({FieldDef::of("i", FieldType::LargeInt), FieldDef::of("f", FieldType::Float),
                 FieldDef::of("b", FieldType::Boolean), FieldDef::of("d", FieldType::Date),
                 FieldDef::of("t", FieldType::Time), FieldDef::of("dt", FieldType::DateTime),
                 FieldDef::of("s", FieldType::WideMemo), FieldDef::of("y", FieldType::Blob)});
    // Extremes of qint64 and values around powers of ten, where the digit count and the minus sign
    // change the length; row 8 is left unset in this column.
    const qint64 ints[] = {0, 7, -7, 10, 999999, -1000000, std::numeric_limits<qint64>::min(),
                           std::numeric_limits<qint64>::max()};
    // Floats include negative zero, a repeating fraction, large and tiny magnitudes, a value with
    // a fractional part and an integral 100.
    const double floats[] = {0.0, -0.0, 2.5, -1.0 / 3, 1e15, 1e20, 123456789.125, 1e-7, 100.0};
    const int rows = 9;
    for (int r = 0; r < rows; ++r) {
        t.appendRow();
        if (r < 8)
            t.setInt(r, 0, ints[r]);
        t.setFloat(r, 1, floats[r]);
        t.setBool(r, 2, r % 2);
        t.setDateTime(r, 3, QDateTime(QDate(2000 + r, 1, 2), QTime(0, 0), Qt::UTC));
        t.setDateTime(r, 4, QDateTime(QDate(1970, 1, 1), QTime(r, 5, 6), Qt::UTC));
        t.setDateTime(r, 5, QDateTime(QDate(1999, 12, 31), QTime(23, 59, r), Qt::UTC));
        // Row r gets 3r accented characters and 400r bytes, so lengths grow with the row.
        t.setText(r, 6, QString(r * 3, QChar(u'é')));
        t.setBytes(r, 7, QByteArray(r * 400, 'x'));
    }
    for (int c = 0; c < t.fieldCount(); ++c) {
        for (int r = 0; r < rows; ++r)
            EXPECT_EQ(ColumnContentScanner::displayLength(t, r, c), t.displayText(r, c).size())
                << "column " << c << " row " << r << ": " << t.displayText(r, c).toStdString();
    }
}

TEST(ColumnContentScanner, FindsTheLongestRowsFirst)
{
    MemoryTable t;
    t.setFields({FieldDef::of("s", FieldType::String, 30)});
    for (const char *s : {"ab", "abcde", "", "abcd", "xyzzy", "a"}) {
        const qsizetype r = t.appendRow();
        t.setText(r, 0, QString::fromLatin1(s));
    }
    t.setNull(t.appendRow(), 0);
    // Lengths are 2, 5, 0, 4, 5, 1: rows 1 and 4 tie at 5 and keep row order, then comes row 3
    // with 4.
    EXPECT_EQ(ColumnContentScanner::longestRows(t, 0, 3), (std::vector<qsizetype>{1, 4, 3}));
    EXPECT_EQ(ColumnContentScanner::longestRows(t, 0, 10).size(), 5u) << "empty and NULL skipped";
    // Asking for zero rows returns an empty list.
    EXPECT_TRUE(ColumnContentScanner::longestRows(t, 0, 0).empty());
}

TEST(ColumnContentScanner, SkippingFloatsNeverLosesTheLongest)
{
    // Values across many magnitudes and both signs; the scan skips values
    // whose bound cannot beat the candidates, so its winners must still be
    // the longest texts of all.
    std::mt19937_64 random(7);
    // Seed 7 makes the 20000 values repeatable; exponents from -12 to 22 spread them across many
    // magnitudes.
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 22);
    MemoryTable t;
    t.setFields({FieldDef::of("f", FieldType::Float)});
    for (int i = 0; i < 20000; ++i) {
        const qsizetype r = t.appendRow();
        double v = mantissa(random) * std::pow(10.0, exponent(random));
        if (i % 3 == 0)
            v = std::round(v); // integral values take the short path
        if (i % 5 == 0)
            v = std::round(v * 1000) / 1000; // few digits
        t.setFloat(r, 0, v);
    }
    std::vector<qsizetype> lengths;
    // The reference is every display length sorted descending; the k-th row found must have the
    // k-th length, so ties may return any of the tied rows.
    for (qsizetype r = 0; r < t.rowCount(); ++r)
        lengths.push_back(t.displayText(r, 0).size());
    std::sort(lengths.begin(), lengths.end(), std::greater<>());

    const std::vector<qsizetype> rows = ColumnContentScanner::longestRows(t, 0, 8);
    ASSERT_EQ(rows.size(), 8u);
    for (size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(t.displayText(rows[k], 0).size(), lengths[k]) << k;
}

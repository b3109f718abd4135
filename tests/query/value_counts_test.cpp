/*
 * Tests ValueCounts::build, which counts the distinct values of one column over the rows that
 * ColumnProfiler::shownRows reports. It writes them to a new table of value, count and share in
 * percent, most frequent first. rowsOf flattens a result table to its display texts, so a whole
 * result compares in one check. The cases cover NULL counted as a value, texts differing only in
 * case kept apart, filtered rows left out, and a refusal to count the identifier column.
 */
#include "core/memory_table.h"
#include "query/column_profiler.h"
#include "query/value_counts.h"

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

// Passed to build in the first test, so it runs with a known locale rather than the machine's.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

std::vector<QStringList> rowsOf(const MemoryTable &t)
{
    std::vector<QStringList> out;
    for (qsizetype pos = 0; pos < t.rowCount(); ++pos) {
        QStringList row;
        for (int c = 0; c < t.fieldCount(); ++c)
            row << (t.isNull(t.rowAt(pos), c) ? QStringLiteral("NULL")
                                              : t.displayText(t.rowAt(pos), c));
        out.push_back(row);
    }
    return out;
}

TEST(ValueCounts, MostFrequentFirstTiesInTheGridsOrderNullIncluded)
{
    MemoryTable t;
    t.setFields({FieldDef::of("city", FieldType::String, 20),
                 FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    const char *const values[] = {"Oslo", "bergen", nullptr, "Bergen", "Oslo", nullptr, "Athens", "Oslo"};
    for (const char *v : values) {
        const qsizetype r = t.appendRow();
        if (v)
            t.setText(r, 0, QString::fromLatin1(v));
    }
    MemoryTable out;
    ASSERT_TRUE(ValueCounts::build(t, 0, ColumnProfiler::shownRows(t), out, nullptr, {}, kEnglish));
    ASSERT_EQ(out.fieldCount(), 3);
    EXPECT_EQ(out.field(0).name, "city");
    EXPECT_EQ(out.field(0).type, FieldType::String);
    EXPECT_EQ(out.field(1).name, "count");
    EXPECT_EQ(out.field(2).label(), "share (%)");
    using R = std::vector<QStringList>;
    // Eight rows in all: Oslo 3/8 = 37.5, NULL 2/8 = 25, and each single value 1/8 = 12.5.
    EXPECT_EQ(rowsOf(out), (R{{"Oslo", "3", "37.5"},
                              {"NULL", "2", "25"},
                              {"Athens", "1", "12.5"},
                              {"bergen", "1", "12.5"},
                              {"Bergen", "1", "12.5"}}));
}

TEST(ValueCounts, NumbersAndFilteredRowsAndTheIdentifierColumn)
{
    MemoryTable t;
    t.setFields({FieldDef::of("count", FieldType::Float),
                 FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    for (const double v : {2.5, -1.0, 2.5, 0.0, -0.0, 7.0})
        t.setFloat(t.appendRow(), 0, v);
    // Five rows remain shown. 0.0 and -0.0 count as the one value 0, so 0 and 2.5 each get 2/5 =
    // 40 and -1 gets 1/5 = 20.
    t.setRowFilter({true, true, true, true, true, false}); // 7 is filtered out
    MemoryTable out;
    ASSERT_TRUE(ValueCounts::build(t, 0, ColumnProfiler::shownRows(t), out));
    EXPECT_EQ(out.field(1).name, "count_1"); // the source column took "count"
    using R = std::vector<QStringList>;
    EXPECT_EQ(rowsOf(out), (R{{"0", "2", "40"}, {"2.5", "2", "40"}, {"-1", "1", "20"}}));

    QString error;
    // Column 1 is the AutoInc identifier: build returns false, fills error, and leaves out with no
    // fields.
    EXPECT_FALSE(ValueCounts::build(t, 1, ColumnProfiler::shownRows(t), out, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(out.fieldCount(), 0);
}

} // namespace

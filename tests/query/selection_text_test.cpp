/*
 * Tests SelectionText::build, which turns selected blocks of a table into tab-separated lines, and
 * SelectionText::quoted, which prepares one cell's text for a spreadsheet. build takes the table,
 * the table columns in screen order, and the blocks, and can also write a header line. In the
 * cases, the columns span all selected screen columns, but only rows inside some block are
 * written. A cell inside that span but outside every block comes out empty, as does a NULL cell.
 * quoted wraps a text in quotes when it holds a tab, line break or carriage return, or starts with
 * a quote.
 */
#include "query/selection_text.h"

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

/// Three columns a, b, c; rows r0..r3 with texts "a0", "b0", ... and a NULL at b2.
MemoryTable sample()
{
    MemoryTable t;
    t.setFields({FieldDef::of("a", FieldType::String, 10), FieldDef::of("b", FieldType::String, 10),
                 FieldDef::of("c", FieldType::Integer)});
    for (int r = 0; r < 4; ++r) {
        t.appendRow();
        t.setText(r, 0, QStringLiteral("a%1").arg(r));
        // Row 2 never gets a b text, so that cell stays NULL.
        if (r != 2)
            t.setText(r, 1, QStringLiteral("b%1").arg(r));
        t.setInt(r, 2, r * 10);
    }
    return t;
}

using Block = SelectionText::Block;

TEST(SelectionText, SelectedCellsBecomeTabSeparatedLinesInScreenOrder)
{
    const MemoryTable t = sample();
    const std::vector<int> fields{0, 1, 2};
    // Each block is {first row, last row, first column, last column} in screen positions, and a
    // screen column indexes into fields: with {2, 0, 1}, screen column 0 is table column c.
    const struct {
        const char *label;
        std::vector<Block> blocks;
        std::vector<int> fields;
        const char *expected;
    } cases[] = {
        {"one cell", {{1, 1, 2, 2}}, fields, "10\n"},
        {"a block, NULL empty", {{1, 2, 0, 1}}, fields, "a1\tb1\na2\t\n"},
        {"columns on screen in another order", {{0, 0, 0, 2}}, {2, 0, 1}, "0\ta0\tb0\n"},
        // Two cells apart: their frame, the unselected cells left empty.
        {"frame of separate cells", {{0, 0, 0, 0}, {2, 2, 2, 2}}, fields, "a0\t\n\t20\n"},
        {"overlapping blocks", {{0, 1, 0, 0}, {1, 2, 0, 0}}, fields, "a0\na1\na2\n"},
        {"rows apart keep only their rows", {{3, 3, 1, 1}, {0, 0, 1, 1}}, fields, "b0\nb3\n"},
        {"out of range ignored", {{2, 9, 0, 0}, {3, 3, 0, 0}}, fields, "a3\n"},
        {"nothing", {}, fields, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SelectionText::build(t, c.fields, c.blocks).toStdString(), c.expected) << c.label;
}

TEST(SelectionText, FollowsTheDisplayOrderAndWritesHeaders)
{
    MemoryTable t = sample();
    // Sorting on c descending puts r3 and then r2 at screen rows 0 and 1, so the block reads a3
    // and a2.
    t.sort(2, false);
    EXPECT_EQ(SelectionText::build(t, {0, 2}, {{0, 1, 0, 1}}, true, {"A", "C"}),
              "A\tC\na3\t30\na2\t20\n");
    // A block over screen column 1 alone keeps only its header, C.
    EXPECT_EQ(SelectionText::build(t, {0, 2}, {{0, 0, 1, 1}}, true, {"A", "C"}), "C\n30\n");
}

TEST(SelectionText, QuotesWhatASpreadsheetWouldSplit)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"plain", "plain"},
        {"tab\there", "\"tab\there\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rx", "\"cr\rx\""},
        {"\"quoted\" start", "\"\"\"quoted\"\" start\""},
        {"inner \"quote\"", "inner \"quote\""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SelectionText::quoted(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

} // namespace

/*
 * Tests ColumnLayout, which holds per-column sort direction, visibility, sort flag, position and
 * width, and turns them into INI text and back. Writing emits fixed sections in a fixed order with
 * CRLF line ends and one ColumnN key per column, and a write-then-read round trip must reproduce
 * the same text. Parsing is given the grid's column count and is lenient: it accepts other line
 * ends and spacing, and keys it cannot use stay unset. A missing file makes readFile fail with an
 * error message.
 */
#include "query/column_layout.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;

TEST(ColumnLayout, WritesSectionsAndKeysInFixedOrderWithCrLf)
{
    ColumnLayout layout;
    // Each brace gives ascending, visible, sorted, position and width, in that order, as the
    // expected text shows: the first column becomes Ascending, visible 1, sorted 0, position 1 and
    // width 120.
    layout.columns = {
        {true, true, false, 1, 120},
        {false, true, true, 0, 75},
        {true, false, false, 2, 64},
    };
    const QByteArray expected = "[Common]\r\n"
                                "ColumnsCount=3\r\n"
                                "[Columns Sort Kind]\r\n"
                                "Column0=Ascending\r\n"
                                "Column1=Descending\r\n"
                                "Column2=Ascending\r\n"
                                "[Visible Columns]\r\n"
                                "Column0=1\r\n"
                                "Column1=1\r\n"
                                "Column2=0\r\n"
                                "[Sorted]\r\n"
                                "Column0=0\r\n"
                                "Column1=1\r\n"
                                "Column2=0\r\n"
                                "[Positions]\r\n"
                                "Column0=1\r\n"
                                "Column1=0\r\n"
                                "Column2=2\r\n"
                                "[Columns Sizes]\r\n"
                                "Column0=120\r\n"
                                "Column1=75\r\n"
                                "Column2=64\r\n";
    // toIni needs no file, so the exact bytes, CRLF included, can be compared directly.
    EXPECT_EQ(layout.toIni(), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("ds1.ini");
    ASSERT_TRUE(layout.writeFile(path, nullptr));
    ColumnLayout read;
    // The column count comes from the caller, not from ColumnsCount, so the round trip is checked
    // with the grid's 3 columns.
    ASSERT_TRUE(ColumnLayout::readFile(path, 3, read, nullptr));
    EXPECT_EQ(read.toIni(), expected);
}

TEST(ColumnLayout, ReadsOnlyTheGridsColumnsAndLeavesMissingKeysUnset)
{
    // LF line ends, blank lines, odd case and spacing, a key for a column the
    // grid does not have, an unreadable number and a wrong ColumnsCount.
    const QByteArray text = "[Common]\n"
                            "ColumnsCount=9\n"
                            "\n"
                            "[columns sort kind]\n"
                            "Column0=Ascending\n"
                            "COLUMN1 = descending\n"
                            "[Visible Columns]\n"
                            "Column1=0\n"
                            "Column5=0\n"
                            "[Positions]\n"
                            "Column0=x\n"
                            "Column1=4\n"
                            "Column01=7\n"
                            "[Columns Sizes]\n"
                            "Column0=88\n"
                            "[Other]\n"
                            "Column0=5\n";
    // Only columns 0 and 1 exist here, so the Column5 key is ignored and ColumnsCount=9 has no
    // effect. Column0=x leaves the position unset rather than zero, and the [Other] section is not
    // read as sizes, so column 0 keeps width 88.
    const ColumnLayout layout = ColumnLayout::parse(text, 2);
    // The column vector has exactly the size passed to parse, whatever the file claims.
    ASSERT_EQ(layout.columns.size(), 2u);
    const ColumnLayout::Column &c0 = layout.columns[0];
    const ColumnLayout::Column &c1 = layout.columns[1];
    EXPECT_EQ(c0.ascending, true);
    EXPECT_EQ(c1.ascending, false) << "anything but \"Ascending\" is descending";
    EXPECT_FALSE(c0.visible.has_value());
    EXPECT_EQ(c1.visible, false);
    EXPECT_FALSE(c0.sorted.has_value());
    EXPECT_FALSE(c0.position.has_value());
    EXPECT_EQ(c1.position, 4) << "the first of two spellings of a key wins";
    EXPECT_EQ(c0.width, 88);
    EXPECT_FALSE(c1.width.has_value());
}

TEST(ColumnLayout, MissingFileIsAnError)
{
    ColumnLayout layout;
    QString error;
    // A failed read returns false and fills the optional error text.
    EXPECT_FALSE(ColumnLayout::readFile("/nonexistent/ds1.ini", 2, layout, &error));
    EXPECT_FALSE(error.isEmpty());
}

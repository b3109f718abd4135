/*
 * Checks MemoryTable's row filter, a mask indexed by stored row that decides which rows the
 * display order holds. storedRowCount, values, sorting and appends keep working on every row, and
 * a writer walking rowAt writes only the shown rows. numbers builds a one-column table, shown
 * reads it in display order, and mask turns a list of stored rows into the mask.
 */
#include "core/memory_table.h"
#include "output/text_export_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

/// One integer column holding 0..n-1 in physical order.
MemoryTable numbers(int n)
{
    MemoryTable t;
    t.setFields({FieldDef::of("n", FieldType::Integer)});
    for (int v = 0; v < n; ++v)
        t.setInt(t.appendRow(), 0, v);
    return t;
}

/// The values in display order.
std::vector<qint64> shown(const MemoryTable &t)
{
    std::vector<qint64> out;
    for (qsizetype p = 0; p < t.rowCount(); ++p)
        out.push_back(t.intValue(t.rowAt(p), 0));
    return out;
}

std::vector<bool> mask(int n, std::initializer_list<int> on)
{
    std::vector<bool> m(static_cast<size_t>(n), false);
    for (int r : on)
        m[static_cast<size_t>(r)] = true;
    return m;
}

TEST(MemoryTableFilter, NarrowsTheDisplayOrderWithoutTouchingTheRows)
{
    MemoryTable t = numbers(6);
    t.setRowFilter(mask(6, {1, 3, 4}));
    EXPECT_TRUE(t.hasRowFilter());
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.storedRowCount(), 6);
    EXPECT_EQ(shown(t), (std::vector<qint64>{1, 3, 4}));
    EXPECT_TRUE(t.isRowShown(3));
    EXPECT_FALSE(t.isRowShown(2));
    // positionOf counts display positions: stored row 4 is third among the shown rows 1, 3 and 4,
    // and a hidden row gives -1.
    EXPECT_EQ(t.positionOf(4), 2);
    EXPECT_EQ(t.positionOf(2), -1);
    EXPECT_EQ(t.intValue(5, 0), 5) << "hidden rows keep their values";

    // Sorting orders every row and keeps the filter.
    t.sort(0, false);
    EXPECT_EQ(shown(t), (std::vector<qint64>{4, 3, 1}));
    t.clearOrder();
    EXPECT_EQ(shown(t), (std::vector<qint64>{1, 3, 4}));

    // A new row is shown; removing a row keeps the others' marks.
    t.setInt(t.appendRow(), 0, 6);
    EXPECT_EQ(shown(t), (std::vector<qint64>{1, 3, 4, 6}));
    // Stored row 0 was hidden, so the shown values stay the same, and the count drops back to 6
    // after the append had made it 7.
    t.removeRow(0);
    EXPECT_EQ(shown(t), (std::vector<qint64>{1, 3, 4, 6}));
    EXPECT_EQ(t.storedRowCount(), 6);

    t.clearRowFilter();
    // Value 0 went with the removed row, so the unfiltered order shows 1 to 6.
    EXPECT_EQ(shown(t), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
}

TEST(MemoryTableFilter, IsDroppedWithTheRowsOrOnAMaskThatDoesNotFit)
{
    const struct {
        const char *label;
        void (*change)(MemoryTable &);
        qsizetype rows;
    } cases[] = {
        {"clearRows", [](MemoryTable &t) { t.clearRows(); }, 0},
        {"setFields", [](MemoryTable &t) { t.setFields({FieldDef::of("x", FieldType::Integer)}); },
         0},
        {"short mask", [](MemoryTable &t) { t.setRowFilter(mask(3, {0})); }, 4},
    };
    // In the short-mask case a three-entry mask on four rows does not fit, so the filter is
    // dropped and all four rows show.
    for (const auto &c : cases) {
        MemoryTable t = numbers(4);
        t.setRowFilter(mask(4, {2}));
        c.change(t);
        EXPECT_FALSE(t.hasRowFilter()) << c.label;
        EXPECT_EQ(t.rowCount(), c.rows) << c.label;
    }
}

TEST(MemoryTableFilter, WritersThatWalkTheDisplayOrderWriteTheShownRowsOnly)
{
    MemoryTable t = numbers(5);
    t.sort(0, false);
    // Descending order lists stored rows 4 down to 0; the filter keeps rows 0, 2 and 4, so the
    // file holds 4, 2, 0 under the header.
    t.setRowFilter(mask(5, {0, 2, 4}));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_EQ(TextExportWriter().write(t, file, QLatin1Char(';'), false).status,
              ExportOutcome::Status::Succeeded);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The first UTF-16 unit is skipped and the remaining bytes are read as UTF-16 in the machine's
    // byte order.
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData()) + 1, (bytes.size() - 2) / 2);
    EXPECT_EQ(text, "n\r\n4\r\n2\r\n0\r\n");
}

} // namespace

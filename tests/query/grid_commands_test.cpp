// The results grid's copy, select-all and column-fitting commands, driven through the grid's
// keys and context menus.

#include "query/data_set_table_model.h"
#include "query/widgets/grid_commands.h"
#include "query/widgets/results_view.h"
#include "support/query_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Each test gets a fresh 900 by 400 ResultsView loaded with samplePackageTable, shown and active,
// with the clipboard emptied so clipboard checks see only what the test copied.
class GridCommandsTest : public ::testing::Test
{
  protected:
    GridCommandsTest()
    {
        view.resize(900, 400);
        EXPECT_TRUE(view.loadFromPackageTable(samplePackageTable(), {}, {}));
        view.show();
        view.activateWindow();
        // Key clicks such as Ctrl+C reach the grid's shortcuts only in an active window; the
        // EXPECT records a failure if activation times out.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        QApplication::clipboard()->clear();
    }

    QTableView *grid() const { return view.grid(); }
    // Field constants such as Name or Qty go through columnOfField, since a field's model column
    // need not equal its number.
    QModelIndex cell(int row, int field) const
    {
        return view.model()->index(row, view.model()->columnOfField(field));
    }
    void clickCell(int row, int field, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, modifiers,
                          grid()->visualRect(cell(row, field)).center());
    }
    /// Opens a context menu the way a right click does and returns the menu shown.
    QMenu *contextMenu(QWidget *target, const QPoint &at, const char *menuName)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        // The menu is looked up among the grid's children by object name after the event. The
        // EXPECTs fail the test if none opened or it is hidden, and null is returned then.
        auto *menu = grid()->findChild<QMenu *>(QLatin1String(menuName));
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(menu && menu->isVisible());
        return menu;
    }
    // Separators appear as "-" so a menu's whole layout compares as one list.
    static QStringList captions(const QMenu *menu)
    {
        QStringList out;
        for (const QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
    QString clipboard() const { return QApplication::clipboard()->text(); }

    ResultsView view;
};

TEST_F(GridCommandsTest, CtrlCCopiesTheSelectedCellsAsTabSeparatedText)
{
    // A shift-click range over rows 1 to 2 of Name and Qty; every copied row ends in a newline,
    // the last one included.
    clickCell(1, Name);
    clickCell(2, Qty, Qt::ShiftModifier);
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
    // Apple 10 / fig NULL: the NULL stays empty.
    EXPECT_EQ(clipboard(), "Apple\t10\nfig\t\n");

    // Ctrl-click adds a separate cell: the columns of both, the rows of both only, the gaps
    // empty.
    clickCell(0, Price);
    clickCell(3, Name, Qt::ControlModifier);
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
    // Row 0 holds only Price and row 3 only Name, so the Name slot of row 0 and the Price slot of
    // row 3 stay blank: "\t1.5" and "banana\t".
    EXPECT_EQ(clipboard(), "\t1.5\nbanana\t\n");

    // A moved column copies in its on-screen place; the current cell still drives the rest.
    QHeaderView *header = grid()->horizontalHeader();
    // Moves Qty to the far left, so the range from Name to Qty in row 0 copies Qty first:
    // "3\tpear".
    header->moveSection(header->visualIndex(view.model()->columnOfField(Qty)), 0);
    clickCell(0, Name);
    clickCell(0, Qty, Qt::ShiftModifier);
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), "3\tpear\n");
    // The current cell stays in row 0, the pear row, whose identifier is 11.
    EXPECT_EQ(view.currentRowIdentifier(), 11);
}

TEST_F(GridCommandsTest, TheCellMenuCopiesWithHeadersAndSelectsAll)
{
    clickCell(2, Name);
    QMenu *menu =
        contextMenu(grid()->viewport(), grid()->visualRect(cell(2, Name)).center(), "popupGrid");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(captions(menu), QStringList({"Copy", "Copy with headers", "-", "Select all"}));
    EXPECT_EQ(entry(menu, "Copy")->shortcut(), QKeySequence(QKeySequence::Copy));
    // Only the current cell is selected, so the copy is the Name header line plus one value line.
    entry(menu, "Copy with headers")->trigger();
    menu->hide();
    EXPECT_EQ(clipboard(), "name\nfig\n");

    // "Select all", then "Copy": every row in the display order of a sort, every shown column
    // (the hidden identifier is not one), NULLs and dates as the grid shows them.
    view.sortByField(Qty, false);
    menu = contextMenu(grid()->viewport(), grid()->visualRect(cell(0, Name)).center(), "popupGrid");
    entry(menu, "Select all")->trigger();
    entry(menu, "Copy")->trigger();
    menu->hide();
    const QStringList lines = clipboard().split('\n');
    // Four data rows plus the empty string after the final newline.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "Apple\t10\t0.25\t1999-12-31\tm2\tFalse");
    EXPECT_EQ(lines[3].section('\t', 0, 1), "fig\t");
    EXPECT_EQ(lines[4], "");
    // 4 rows by 6 shown columns: the selection covers every shown cell.
    EXPECT_EQ(grid()->selectionModel()->selectedIndexes().size(), 4 * 6);
}

TEST_F(GridCommandsTest, TheHeaderMenuFitsOneColumnOrAll)
{
    QHeaderView *header = grid()->horizontalHeader();
    const int memo = view.model()->columnOfField(Memo);
    const int name = view.model()->columnOfField(Name);
    // Both columns start at the minimum size, which the ASSERT shows is narrower than the long
    // memo text, so a fit must widen them.
    header->resizeSection(memo, header->minimumSectionSize());
    header->resizeSection(name, header->minimumSectionSize());
    const QFontMetrics cells(grid()->font());
    ASSERT_GT(cells.horizontalAdvance(QStringLiteral("a much longer memo text")),
              header->minimumSectionSize());

    // A point 4 pixels inside the memo section's left edge, half-way down the header, makes memo
    // the column under the mouse.
    const QPoint onMemo(header->sectionViewportPosition(memo) + 4, header->height() / 2);
    QMenu *menu = contextMenu(header->viewport(), onMemo, "popupGridHeader");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(captions(menu), QStringList({"Fit column to contents", "Fit all columns", "-",
                                          "Count values", "Chart..."}));
    entry(menu, "Fit column to contents")->trigger();
    menu->hide();
    EXPECT_GT(header->sectionSize(memo),
              cells.horizontalAdvance(QStringLiteral("a much longer memo text")));
    EXPECT_EQ(header->sectionSize(name), header->minimumSectionSize())
        << "only the column under the mouse";

    menu = contextMenu(header->viewport(), onMemo, "popupGridHeader");
    entry(menu, "Fit all columns")->trigger();
    menu->hide();
    EXPECT_GT(header->sectionSize(name), cells.horizontalAdvance(QStringLiteral("banana")));
}

TEST_F(GridCommandsTest, RowsAreNumberedInTheLeftHeader)
{
    QHeaderView *rows = grid()->verticalHeader();
    EXPECT_TRUE(rows->isVisible());
    EXPECT_GT(rows->width(), 0);
    // Header numbers count from 1 for model row 0.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(view.model()->headerData(r, Qt::Vertical).toInt(), r + 1);
    // The numbers are display positions: after a sort row 1 is still the top row.
    view.sortByField(Name, false);
    EXPECT_EQ(view.model()->headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(view.rowIdAt(0), 11); // pear
}

} // namespace

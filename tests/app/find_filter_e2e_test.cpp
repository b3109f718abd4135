// Find and filter on the real viewer: Ctrl+Shift+F in a query window, typing, the count,
// copying and exporting the filtered rows, Escape.

#include "output/text_export_writer.h"
#include "query/widgets/filter_bar.h"
#include "query/widgets/grid_commands.h"
#include "query/widgets/notes_panel.h"
#include "support/viewer_harness.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Column indexes of cityTable, in the order its fields are set.
enum Field { City, Qty, Ident };

MemoryTable cityTable()
{
    MemoryTable t;
    t.setFields({FieldDef::of("city", FieldType::String, 20),
                 FieldDef::of("qty", FieldType::Integer),
                 FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    const QStringList cities{"Oslo", "Lisbon", "Boston", "Bonn", "Lyon"};
    for (int i = 0; i < cities.size(); ++i) {
        const qsizetype r = t.appendRow();
        t.setText(r, City, cities[i]);
        // Quantities are 11 times the position: Oslo 11, Lisbon 22, Boston 33, Bonn 44, Lyon 55.
        t.setInt(r, Qty, (i + 1) * 11);
        // Identifiers 1 to 5 follow the list order, so Boston is 3.
        t.setInt(r, Ident, i + 1);
    }
    return t;
}

class FindFilterE2eTest : public ViewerHarness
{
  protected:
    QueryWindow *openCities()
    {
        start();
        main->activateWindow();
        // The main window must be active for the focus checks and key routing below to behave as
        // they do for a user.
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        // A note on Boston (identifier 3) shows which row the notes follow.
        return openWindow(writeTablePackage(QStringLiteral("cities.rcb"), cityTable(),
                                            {{3, City, QStringLiteral("tea party\r\n")}}));
    }

    static QStringList cities(ResultsView *view)
    {
        QStringList out;
        // Reads column 0 of the view's model, which holds the rows as currently filtered and
        // sorted.
        for (qsizetype pos = 0; pos < view->model()->rowCount(); ++pos)
            out << view->model()->index(static_cast<int>(pos), 0).data().toString();
        return out;
    }
};

TEST_F(FindFilterE2eTest, TypingFiltersTheRowsAndEscapeBringsThemBack)
{
    QueryWindow *w = openCities();
    ASSERT_NE(w, nullptr);
    ResultsView *view = w->dataSet(1)->view;
    FilterBar *bar = view->filterBar();
    EXPECT_FALSE(bar->isVisible());

    // Ctrl+Shift+F from the SQL editor opens the bar of the current data set.
    w->sqlEditorControl()->setFocus();
    QTest::keyClick(w->sqlEditorControl(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->edit()->hasFocus());
    // With the filter empty, all five rows are counted.
    EXPECT_EQ(bar->countText(), "5 of 5 rows");

    clickGridCell(view, 2, City); // Boston, the noted cell
    bar->edit()->setFocus();
    // "O" alone matches every city, since each name contains an o, so matching ignores case.
    QTest::keyClicks(bar->edit(), QStringLiteral("O"));
    EXPECT_EQ(cities(view), QStringList({"Oslo", "Lisbon", "Boston", "Bonn", "Lyon"}));
    QTest::keyClicks(bar->edit(), QStringLiteral("N"));
    // "ON" drops Oslo, the only name without "on".
    EXPECT_EQ(cities(view), QStringList({"Lisbon", "Boston", "Bonn", "Lyon"}));
    EXPECT_EQ(bar->countText(), "4 of 5 rows");
    QTest::keyClicks(bar->edit(), QStringLiteral("n"));
    // "ONn" matches only Bonn.
    EXPECT_EQ(cities(view), QStringList({"Bonn"}));
    QTest::keyClick(bar->edit(), Qt::Key_Backspace);
    QTest::keyClick(bar->edit(), Qt::Key_Backspace);
    // The two Backspaces leave "O", and "Ost" then matches only Boston.
    QTest::keyClicks(bar->edit(), QStringLiteral("st"));
    EXPECT_EQ(cities(view), QStringList({"Boston"}));
    EXPECT_EQ(bar->countText(), "1 of 5 rows");
    // Boston stayed the current row; its note is still the one shown.
    EXPECT_EQ(view->currentRowIdentifier(), 3);
    EXPECT_EQ(w->notesPanel()->editor()->toPlainText(), "tea party");
    EXPECT_EQ(view->rowCount(), 5) << "the navigator's count is the data set's";

    QTest::keyClick(bar->edit(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->edit()->text(), "");
    // Escape hides and empties the bar, brings back all rows in their original order, returns
    // focus to the grid and keeps Boston current.
    EXPECT_EQ(cities(view), QStringList({"Oslo", "Lisbon", "Boston", "Bonn", "Lyon"}));
    EXPECT_TRUE(view->grid()->hasFocus());
    EXPECT_EQ(view->currentRowIdentifier(), 3);
}

TEST_F(FindFilterE2eTest, CopyExportAndSortingTakeTheFilteredRows)
{
    QueryWindow *w = openCities();
    ASSERT_NE(w, nullptr);
    ResultsView *view = w->dataSet(1)->view;
    view->showFilterBar();
    // "ON" keeps Lisbon, Boston, Bonn and Lyon.
    QTest::keyClicks(view->filterBar()->edit(), QStringLiteral("ON"));

    // Sorted descending by quantity the order is Lyon 55, Bonn 44, Boston 33, Lisbon 22, so view
    // row 0 is Lyon, identifier 5.
    view->sortByField(Qty, false);
    EXPECT_EQ(cities(view), QStringList({"Lyon", "Bonn", "Boston", "Lisbon"}));
    EXPECT_EQ(view->rowIdAt(0), 5);

    view->grid()->setFocus();
    view->grid()->selectAll();
    QTest::keyClick(view->grid(), Qt::Key_C, Qt::ControlModifier);
    // The copy holds the visible rows in view order, tab-separated with a newline after each row
    // and no header line.
    EXPECT_EQ(QApplication::clipboard()->text(), "Lyon\t55\nBonn\t44\nBoston\t33\nLisbon\t22\n");

    // The export takes the table the window hands out: the filtered rows, sorted.
    ResultsView *exported = nullptr;
    QObject::connect(w, &QueryWindow::exportRequested, w, [&](ResultsView *v) { exported = v; });
    w->exportAction()->trigger();
    ASSERT_EQ(exported, view);
    const QString file = path(QStringLiteral("out.txt"));
    ASSERT_EQ(TextExportWriter().write(exported->memData(), file, QLatin1Char(','), false).status,
              ExportOutcome::Status::Succeeded);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The first two bytes are skipped and the rest is read as UTF-16 code units of two bytes each.
    const QByteArray bytes = in.readAll().mid(2);
    // The export has a header line and CR LF line ends, and holds only the four filtered rows in
    // the sorted order.
    EXPECT_EQ(
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2),
        "city,qty\r\nLyon,55\r\nBonn,44\r\nBoston,33\r\nLisbon,22\r\n");

    // Numbers match as the grid writes them: "44" is Bonn's quantity.
    QTest::keyClicks(view->filterBar()->edit(), QStringLiteral("44"));
    // Typed after "ON", the text becomes "ON44", which no row matches.
    EXPECT_EQ(cities(view), QStringList({}));
    view->filterBar()->edit()->clear();
    QTest::keyClicks(view->filterBar()->edit(), QStringLiteral("44"));
    // On its own, "44" matches Bonn through its quantity cell.
    EXPECT_EQ(cities(view), QStringList({"Bonn"}));
}

} // namespace

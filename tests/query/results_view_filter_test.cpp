// Typing in the filter bar of a large table: the search runs on another thread, a newer text
// drops the search before it, and nothing that changes the table meets a search still running.
#include "query/row_filter.h"
#include "query/widgets/filter_bar.h"
#include "query/widgets/results_view.h"

#include "core/row_identifier.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

/// Enough rows for a search to be stopped part way: "city N" and N * 7.
MemoryTable citiesTable(int rows = 3 * int(RowFilter::kCancelCheckRows))
{
    MemoryTable t;
    t.setFields({FieldDef::of("city", FieldType::WideString, 20),
                 FieldDef::of("n", FieldType::LargeInt),
                 FieldDef::of(kRowIdentifierField.toString(), FieldType::AutoInc)});
    t.reserveRows(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const qsizetype row = t.appendRow();
        t.setText(row, 0, QStringLiteral("city %1").arg(r));
        t.setInt(row, 1, qint64(r) * 7);
        t.setInt(row, 2, r + 1);
    }
    return t;
}

/// Waits for the background search to show its result; false when it never does.
bool waitForFilter(QSignalSpy &filtered)
{
    return QTest::qWaitFor([&] { return filtered.count() > 0; }, 60000);
}

} // namespace

TEST(ResultsViewFilter, TypingShowsTheLastTextsRowsOnceAndDropsTheSearchesBefore)
{
    ResultsView view;
    ASSERT_TRUE(view.loadFromPackageTable(citiesTable(), QString(), QString()));
    view.setBackgroundFilterRows(1);
    ResultsView reference;
    ASSERT_TRUE(reference.loadFromPackageTable(citiesTable(), QString(), QString()));
    reference.setFilterText(QStringLiteral("2"));
    reference.setFilterText(QStringLiteral("24"));

    for (const QString &typed :
         {QStringLiteral("24"), QStringLiteral("city 24"), QStringLiteral("city 9999")}) {
        SCOPED_TRACE(typed.toStdString());
        view.filterBar()->edit()->clear();
        QSignalSpy filtered(&view, &ResultsView::filtered);
        view.showFilterBar();
        QTest::keyClicks(view.filterBar()->edit(), typed);
        ASSERT_TRUE(waitForFilter(filtered));
        QCoreApplication::processEvents();
        EXPECT_EQ(filtered.count(), 1) << "only the last text's result is shown";
        reference.setFilterText(typed);
        EXPECT_EQ(view.shownRowCount(), reference.shownRowCount());
        EXPECT_EQ(view.rowIds(), reference.rowIds());
        EXPECT_EQ(view.filterBar()->countText(), reference.filterBar()->countText());
    }
    EXPECT_EQ(view.shownRowCount(), 1) << "city 9999";
}

TEST(ResultsViewFilter, ReplacingOrEmptyingTheTableDropsARunningSearch)
{
    ResultsView view;
    ASSERT_TRUE(view.loadFromPackageTable(citiesTable(), QString(), QString()));
    view.setBackgroundFilterRows(1);
    QSignalSpy filtered(&view, &ResultsView::filtered);

    view.filterAsTyped(QStringLiteral("city 1"));
    ASSERT_TRUE(view.loadFromPackageTable(citiesTable(10), QString(), QString()));
    QCoreApplication::processEvents();
    EXPECT_EQ(filtered.count(), 0);
    EXPECT_EQ(view.shownRowCount(), 10);
    EXPECT_EQ(view.filterBar()->text(), "");

    ASSERT_TRUE(view.loadFromPackageTable(citiesTable(), QString(), QString()));
    view.filterAsTyped(QStringLiteral("city 1"));
    view.emptyData();
    QCoreApplication::processEvents();
    EXPECT_EQ(filtered.count(), 0);
    EXPECT_EQ(view.shownRowCount(), 0);

    // Clearing the text while a search runs shows every row at once and for good.
    ASSERT_TRUE(view.loadFromPackageTable(citiesTable(), QString(), QString()));
    view.filterAsTyped(QStringLiteral("city 1"));
    view.filterAsTyped(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(filtered.count(), 0) << "no filter was ever shown";
    EXPECT_EQ(view.shownRowCount(), view.rowCount());
}

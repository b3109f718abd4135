/*
 * Tests DataDisplayController, which adds result tabs to a QTabWidget and matching rows to a
 * navigator QTreeWidget. Package data sets get numbered tabs and are reached by a 1-based data-set
 * number. A single local SQL result tab is reused across queries. It stays after the package tabs
 * and is hidden, emptied and left out of the navigator after a failure, while the error goes to
 * the Messages tab. Column layouts given as INI text are applied to their own data set, print and
 * export actions follow the visible data sets, and a later hook factory replaces an earlier one
 * for every view.
 */
#include "query/widgets/data_display_controller.h"

#include "query/data_set_table_model.h"

#include "support/query_fixtures.h"

#include <QAction>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace {

// Cuts the sample table down by removing its last rows until only the wanted number is left.
MemoryTable tableWithRows(int rows)
{
    MemoryTable t = samplePackageTable();
    while (t.rowCount() > rows)
        t.removeRow(t.rowCount() - 1);
    return t;
}

/// The parts of a query window the registry works on.
struct Window {
    QWidget root;
    QTabWidget *pages = new QTabWidget(&root);
    QTreeWidget *navigator = new QTreeWidget(&root);
    // The text control has no parent yet. The constructor either puts it into the Messages tab's
    // layout or deletes it.
    QTextEdit *messages = new QTextEdit;
    DataDisplayController registry;

    // Sets up the tabs before init and then hides the Messages tab, the same start as a real
    // window where that tab is optional.
    explicit Window(bool withMessagesTab = true)
    {
        if (withMessagesTab) {
            auto *tab = new QWidget;
            tab->setObjectName("tabMessages");
            (new QVBoxLayout(tab))->addWidget(messages);
            pages->addTab(tab, " Messages");
        } else {
            delete messages;
            messages = nullptr;
        }
        // init gets the navigator and the tab widget, and hideMessagesTab works on the tabs
        // registered there.
        registry.init(navigator, pages);
        registry.hideMessagesTab();
    }

    // Adds one package data set per count, with index i from 0, SQL "select 1" and notes "n". The
    // Messages tab is hidden again afterwards.
    void loadPackage(std::initializer_list<int> rowCounts)
    {
        int i = 0;
        for (int rows : rowCounts)
            EXPECT_TRUE(registry.addPackageDataSet(i++, tableWithRows(rows), "select 1", "n", {}));
        registry.hideMessagesTab();
    }

    /// What a local query does with the registry, success or failure.
    void runLocalQuery(const MemoryTable *result, const QString &error = {})
    {
        registry.removeLocalSqlNavigatorEntry();
        registry.emptyLocalSqlResult();
        if (result) {
            EXPECT_TRUE(registry.showLocalSqlResult(*result));
        } else {
            registry.showQueryError(error);
            registry.hideLocalSqlResult();
        }
    }

    QStringList tabs() const
    {
        QStringList out;
        for (int i = 0; i < pages->count(); ++i)
            out << pages->tabText(i) + (pages->isTabVisible(i) ? "" : " [hidden]");
        return out;
    }

    QStringList entries() const
    {
        QStringList out;
        for (int k = 0; k < navigator->topLevelItemCount(); ++k) {
            const QTreeWidgetItem *item = navigator->topLevelItem(k);
            // Each navigator row reads as "caption | row count", from its first two columns.
            out << item->text(0) + " | " + item->text(1);
        }
        return out;
    }
};

} // namespace

TEST(DataDisplayController, PackageDataSetsGetNumberedTabsAndNavigatorEntries)
{
    Window w;
    EXPECT_EQ(w.navigator->headerItem()->text(0), "Results");
    EXPECT_EQ(w.navigator->headerItem()->text(1), "Rows");
    w.loadPackage({4, 2, 0});
    EXPECT_EQ(w.tabs(), QStringList({" Data set 1 (package)", " Data set 2 (package)",
                                     " Data set 3 (package)", " Messages [hidden]"}));
    EXPECT_EQ(w.entries(), QStringList({"Data set 1 (package) | 4", "Data set 2 (package) | 2",
                                        "Data set 3 (package) | 0"}));
    EXPECT_EQ(w.registry.dataSetRowCounts(), (std::vector<qint64>{4, 2, 0}));

    for (int n = 1; n <= 3; ++n) {
        const auto ds = w.registry.dataSet(n);
        ASSERT_TRUE(ds.has_value());
        // Data set n lives on tab n-1, and its table is the view's own in-memory copy.
        EXPECT_EQ(ds->view, w.pages->widget(n - 1));
        EXPECT_EQ(ds->table, &ds->view->memData());
        EXPECT_EQ(ds->notes, "n");
        EXPECT_EQ(ds->view->kind(), ResultsViewKind::Package);
    }
    // Numbers below 1 or past the last data set give no data set.
    for (int n : {0, -1, 4})
        EXPECT_FALSE(w.registry.dataSet(n).has_value()) << n;

    w.navigator->setCurrentItem(w.navigator->topLevelItem(2));
    // Clicking the third navigator row switches to the third tab.
    Q_EMIT w.navigator->itemClicked(w.navigator->topLevelItem(2), 0);
    EXPECT_EQ(w.pages->currentIndex(), 2);
    // An entry index past the end leaves the current tab unchanged.
    w.registry.activateNavigatorEntry(9);
    EXPECT_EQ(w.pages->currentIndex(), 2);
}

TEST(DataDisplayController, LocalSqlResultIsCreatedOnceAndStaysLast)
{
    Window w;
    w.loadPackage({4, 2, 1});
    const MemoryTable first = tableWithRows(3);
    w.runLocalQuery(&first);
    // The local tab's caption has no leading space, unlike the package and Messages tabs, and it
    // is inserted before the Messages tab.
    EXPECT_EQ(w.tabs(), QStringList({" Data set 1 (package)", " Data set 2 (package)",
                                     " Data set 3 (package)", "Data set (local SQL)",
                                     " Messages [hidden]"}));
    EXPECT_EQ(w.entries().last(), "Data set (local SQL) | 3");
    ResultsView *local = w.registry.findLocalSqlView();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->kind(), ResultsViewKind::LocalSql);
    EXPECT_EQ(w.pages->currentWidget(), local);
    EXPECT_EQ(w.registry.currentResultsView(), local);

    const MemoryTable second = tableWithRows(2);
    w.runLocalQuery(&second);
    // The second success reuses the same view, so the page count stays 5 and only the row count in
    // the entry changes.
    EXPECT_EQ(w.registry.findLocalSqlView(), local);
    EXPECT_EQ(w.pages->count(), 5);
    EXPECT_EQ(w.entries(), QStringList({"Data set 1 (package) | 4", "Data set 2 (package) | 2",
                                        "Data set 3 (package) | 1", "Data set (local SQL) | 2"}));
    EXPECT_EQ(w.registry.dataSetRowCounts().back(), 2);

    // A failing query: result gone and hidden, the error shown without its prefix.
    w.runLocalQuery(nullptr, "nxQuery: Table 'ds9' not found.\r\n");
    EXPECT_EQ(w.tabs(), QStringList({" Data set 1 (package)", " Data set 2 (package)",
                                     " Data set 3 (package)", "Data set (local SQL) [hidden]",
                                     " Messages"}));
    EXPECT_EQ(w.entries().size(), 3);
    // Index 4 is the Messages tab, which is now shown and current, so there is no current results
    // view.
    EXPECT_EQ(w.pages->currentIndex(), 4);
    EXPECT_EQ(w.messages->toPlainText(), "Table 'ds9' not found.");
    EXPECT_EQ(w.registry.currentResultsView(), nullptr);
    EXPECT_TRUE(w.registry.hasVisibleDataSet());

    // While hidden, the local result is still data set 4, with an emptied table.
    const auto hidden = w.registry.dataSet(4);
    ASSERT_TRUE(hidden.has_value());
    EXPECT_EQ(hidden->view, local);
    EXPECT_EQ(hidden->table->rowCount(), 0);
    EXPECT_FALSE(w.registry.dataSet(5).has_value());

    // The next success brings the tab and its entry back, last, and hides the messages.
    w.runLocalQuery(&first);
    EXPECT_EQ(w.tabs().mid(3), QStringList({"Data set (local SQL)", " Messages [hidden]"}));
    EXPECT_EQ(w.entries().last(), "Data set (local SQL) | 3");
    EXPECT_EQ(w.entries().size(), 4);
}

TEST(DataDisplayController, EmptyPackageLeavesNoDataSet)
{
    Window w;
    w.loadPackage({});
    EXPECT_EQ(w.tabs(), QStringList({" Messages [hidden]"}));
    EXPECT_TRUE(w.entries().isEmpty());
    EXPECT_FALSE(w.registry.hasVisibleDataSet());
    EXPECT_TRUE(w.registry.dataSetRowCounts().empty());
    EXPECT_FALSE(w.registry.dataSet(1).has_value());
    EXPECT_EQ(w.registry.findLocalSqlView(), nullptr);
    w.registry.emptyLocalSqlResult();
    w.registry.hideLocalSqlResult();

    QAction print, exportAction;
    // With no data set, both actions are disabled. They are enabled once a data set is loaded and
    // its tab is current.
    w.registry.updateResultsActions(&print, &exportAction);
    EXPECT_FALSE(print.isEnabled());
    EXPECT_FALSE(exportAction.isEnabled());
    w.loadPackage({1});
    w.pages->setCurrentIndex(0);
    w.registry.updateResultsActions(&print, &exportAction);
    EXPECT_TRUE(print.isEnabled());
    EXPECT_TRUE(exportAction.isEnabled());
}

TEST(DataDisplayController, FailedLoadAddsNothingAndLayoutIsApplied)
{
    Window w;
    MemoryTable bare;
    bare.setFields({FieldDef::of("x", FieldType::Integer)});
    QString error;
    // This one-field table is rejected with an error, and neither a tab nor a navigator entry is
    // added for it.
    EXPECT_FALSE(w.registry.addPackageDataSet(0, std::move(bare), {}, {}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(w.tabs(), QStringList({" Messages [hidden]"}));
    EXPECT_TRUE(w.entries().isEmpty());

    ColumnLayout layout;
    // The layout has seven columns indexed by field number. Name gets width 123 and Qty is hidden.
    layout.columns.resize(7);
    layout.columns[Name].width = 123;
    layout.columns[Qty].visible = false;
    ASSERT_TRUE(w.registry.addPackageDataSet(0, tableWithRows(2), {}, {}, layout.toIni()));
    ASSERT_TRUE(w.registry.addPackageDataSet(1, tableWithRows(2), {}, {}, {}));
    const auto applied = w.registry.dataSet(1)->view;
    const QHeaderView *h = applied->grid()->horizontalHeader();
    // columnOfField maps the field to its grid column, which is not the same as its field number.
    EXPECT_EQ(h->sectionSize(applied->model()->columnOfField(Name)), 123);
    EXPECT_TRUE(h->isSectionHidden(applied->model()->columnOfField(Qty)));
    // The layout went only with the first call, so data set 2 keeps Qty visible.
    EXPECT_FALSE(w.registry.dataSet(2)->view->grid()->horizontalHeader()->isSectionHidden(
        applied->model()->columnOfField(Qty)));
    EXPECT_EQ(w.entries(), QStringList({"Data set 1 (package) | 2", "Data set 2 (package) | 2"}));
}

TEST(DataDisplayController, QueryErrorNeedsAMessagesTab)
{
    Window none(false);
    none.loadPackage({1});
    // Without a Messages tab the error changes no tab and leaves the current one.
    none.registry.showQueryError("NexusDB: boom");
    EXPECT_EQ(none.tabs(), QStringList({" Data set 1 (package)"}));
    EXPECT_EQ(none.pages->currentIndex(), 0);

    // A Messages tab without a text control is still shown and activated.
    Window bare(false);
    // Built by hand with the same object name as the Window's own Messages tab, but without a text
    // control.
    auto *tab = new QWidget;
    tab->setObjectName("tabMessages");
    bare.pages->addTab(tab, " Messages");
    bare.loadPackage({1});
    bare.registry.showQueryError("boom");
    EXPECT_EQ(bare.pages->currentWidget(), tab);
    EXPECT_TRUE(bare.pages->isTabVisible(1));
}

TEST(DataDisplayController, AttachesHooksPerViewWithItsTabIndex)
{
    Window w;
    w.loadPackage({2, 3});
    QStringList calls;
    auto attach = [&](const QString &tag) {
        // Each factory call gets a view and its zero-based tab index, and returns the hooks for
        // that view.
        w.registry.attachResultsViewEvents([&, tag](ResultsView *, int tab) {
            ResultsViewHooks hooks;
            hooks.cellSelected = [&, tag, tab](int field, qsizetype row) {
                calls << QString("%1 tab %2 cell %3,%4").arg(tag).arg(tab).arg(field).arg(row);
            };
            return hooks;
        });
    };
    attach("old");
    // Attaching again replaces the earlier hooks on every view, so only "new" is recorded.
    attach("new");
    // Data set 2 is on tab 1. Going to the cell of field Qty in row 2 fires cellSelected with the
    // field and the row.
    w.registry.dataSet(2)->view->gotoCell(Qty, 2);
    EXPECT_EQ(calls, QStringList({QString("new tab 1 cell %1,2").arg(Qty)}));
}

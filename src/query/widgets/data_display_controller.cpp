/*
 * Binds one navigator tree and one tab control and keeps them in step: every data-set tab it
 * creates gets a navigator entry at the same index, because a click on entry k simply selects tab
 * k. Tabs come from three paths: plain and package data sets, value-count tabs tracked per source
 * view and field, and a single local-SQL tab found by its view kind. Each entry stores its row
 * count as a number in UserRole and shows it as localized text, and the Rows column and the
 * surrounding splitter are refitted whenever counts, captions or the viewport size change. init()
 * must run before any other method, since all of them use the two controls.
 */
#include "query/widgets/data_display_controller.h"

#include "widgetkit/scoped_busy_cursor.h"
#include "widgetkit/scoped_updates_suspended.h"

#include "query/column_profiler.h"
#include "query/query_error_text.h"
#include "query/value_counts.h"
#include "query/widgets/grid_commands.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>

namespace rowcrate {

namespace {

// The Messages tab is looked up by its page's object name, not by index, because hideMessagesTab
// moves it and other tabs are inserted before it.
const QString kMessagesTabName = QStringLiteral("tabMessages");

} // namespace

QString DataDisplayController::localSqlCaption()
{
    return tr("Data set (local SQL)");
}

DataDisplayController::DataDisplayController(QObject *parent) : QObject(parent) {}

void DataDisplayController::init(QTreeWidget *navigator, QTabWidget *pages)
{
    m_navigator = navigator;
    m_pages = pages;
    m_navigator->setColumnCount(2);
    m_navigator->setHeaderLabels({tr("Results"), tr("Rows")});
    m_navigator->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_navigator->setRootIsDecorated(false);
    // Viewport resizes reach eventFilter, which refits the Rows column to the new width.
    m_navigator->viewport()->installEventFilter(this);
    connect(m_navigator, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // The item's top-level position is used directly as the tab index, so entries must stay in
        // the same order as the tabs.
        activateNavigatorEntry(m_navigator->indexOfTopLevelItem(item));
    });
}

ResultsView *DataDisplayController::resultsViewOfTab(QWidget *page)
{
    return qobject_cast<ResultsView *>(page);
}

// Appends the tab with a leading-space caption built from position + 1 but adds no navigator
// entry; each caller adds it once loading has succeeded.
ResultsView *DataDisplayController::addDataSetTab(int position)
{
    auto *view = new ResultsView;
    view->setNotesToggleTarget(m_notesTarget);
    connectViewCommands(view);
    m_pages->addTab(view, tr(" Data set %1").arg(position + 1));
    return view;
}

void DataDisplayController::connectViewCommands(ResultsView *view)
{
    // The lambda holds the raw view pointer; a count that cannot be made sends its reason to the
    // Messages tab instead of returning it.
    connect(view->gridCommands(), &GridCommands::countValuesRequested, this,
            [this, view](int field) {
                QString error;
                if (!showValueCounts(*view, field, &error))
                    showQueryError(error);
            });
}

ResultsView *DataDisplayController::showValueCounts(ResultsView &source, int field,
                                                    QString *error)
{
    MemoryTable counts;
    {
        const ScopedBusyCursor busy;
        const MemoryTable &table = source.memData();
        // Only the rows the source grid currently shows are counted; on failure it returns null
        // before any tab or record is touched.
        if (!ValueCounts::build(table, field, ColumnProfiler::shownRows(table), counts, error))
            return nullptr;
    }
    // A QPointer turns null once its object is deleted, so records of closed count tabs or
    // vanished sources are dropped and a deleted view is never reused.
    std::erase_if(m_valueCounts, [](const ValueCountsTab &t) { return !t.source || !t.view; });
    const auto known =
        std::find_if(m_valueCounts.begin(), m_valueCounts.end(), [&](const ValueCountsTab &t) {
            return t.source == &source && t.field == field;
        });
    const ScopedUpdatesSuspended suspended(m_pages);
    ResultsView *view = known != m_valueCounts.end() ? known->view.data() : nullptr;
    // A record with the same source and field means the existing tab is refreshed in place rather
    // than a second one being made.
    const bool made = view == nullptr;
    if (made) {
        view = new ResultsView;
        view->setNotesToggleTarget(m_notesTarget);
        view->setKind(ResultsViewKind::ValueCounts);
        connectViewCommands(view);
        const int messages = findMessagesTab();
        // With tabs [Data set 1, Data set 2, Messages] the new tab goes in at index 2, pushing
        // Messages to 3; with no Messages tab it is appended.
        const int at = messages >= 0 ? messages : m_pages->count();
        m_pages->insertTab(at, view,
                           tr(" Values of %1").arg(source.memData().field(field).label()));
        m_valueCounts.push_back({&source, field, view});
    }
    // Only a view made in this call is removed and deleted on failure; a reused tab stays where it
    // is.
    if (!view->loadFromDataSet(counts, error)) {
        if (made) {
            m_pages->removeTab(m_pages->indexOf(view));
            delete view;
        }
        return nullptr;
    }
    const int tab = m_pages->indexOf(view);
    // A new entry is inserted at the tab's own index so entry k still matches tab k; for a reused
    // tab the entry at that same index just gets the new count.
    if (made)
        addNavigatorEntry(m_pages->tabText(tab).trimmed(), view->rowCount(), tab);
    else if (QTreeWidgetItem *item = m_navigator->topLevelItem(tab))
        setNavigatorCount(item, view->rowCount());
    m_pages->setCurrentIndex(tab);
    Q_EMIT valueCountsShown(view);
    return view;
}

bool DataDisplayController::addPackageDataSet(int position, MemoryTable table,
                                              const QString &sql, const QString &notes,
                                              const QByteArray &layoutIni, QString *error)
{
    ResultsView *view = addDataSetTab(position);
    const int tab = m_pages->indexOf(view);
    m_pages->setTabText(tab, m_pages->tabText(tab) + tr(" (package)"));
    // On a load failure the tab is removed before any navigator entry exists, so tabs and entries
    // never drift apart.
    if (!view->loadFromPackageTable(std::move(table), sql, notes, error)) {
        m_pages->removeTab(tab);
        delete view;
        return false;
    }
    // The layout is parsed only after loading, because parsing needs the loaded table's field
    // count; an empty layout leaves the view's default columns.
    if (!layoutIni.isEmpty())
        view->applyColumnLayout(ColumnLayout::parse(layoutIni, view->memData().fieldCount()));
    addNavigatorEntry(m_pages->tabText(tab).trimmed(), view->rowCount());
    return true;
}

void DataDisplayController::addNavigatorEntry(const QString &caption, qsizetype rows, int at)
{
    auto *item = new QTreeWidgetItem({caption});
    setNavigatorCount(item, rows);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    const int count = m_navigator->topLevelItemCount();
    // Example: with three entries, at = 7 is clamped to 3 and at = -1 also gives 3, so both
    // append.
    m_navigator->insertTopLevelItem(at < 0 ? count : std::min(at, count), item);
}

void DataDisplayController::setNavigatorCount(QTreeWidgetItem *item, qsizetype rows)
{
    // Shown with the user's digit grouping; the number itself rides along for the wizards.
    item->setText(1, QLocale().toString(static_cast<qlonglong>(rows)));
    // dataSetRowCounts reads this value back rather than parsing the grouped text.
    item->setData(1, Qt::UserRole, static_cast<qlonglong>(rows));
    // A longer count can need a wider Rows column, so the column is refitted after every change.
    fitNavigatorRows();
}

void DataDisplayController::hideMessagesTab()
{
    const int tab = findMessagesTab();
    if (tab < 0)
        return;
    m_pages->setTabVisible(tab, false);
    // Example: Messages at index 1 of four tabs is hidden and moved to index 3, which shifts the
    // tabs after it down by one.
    m_pages->tabBar()->moveTab(tab, m_pages->count() - 1);
}

// The order matters: captions get their full width first, then Rows takes what room is left, then
// the panel is widened if whole counts still do not fit.
void DataDisplayController::sizeNavigatorCaptions()
{
    m_navigator->resizeColumnToContents(0);
    fitNavigatorRows();
    widenNavigatorPanel();
}

void DataDisplayController::setNavigatorPanel(QSplitter *splitter, int panel)
{
    m_panelSplitter = splitter;
    m_panel = panel;
}

void DataDisplayController::widenNavigatorPanel()
{
    if (!m_panelSplitter || m_panel < 0 || m_panel >= m_panelSplitter->count())
        return;
    QHeaderView *header = m_navigator->header();
    // The combined width of both columns, minus the viewport width, is how much the list lacks.
    const int shown = header->sectionSize(0) + header->sectionSize(1);
    const int missing = shown - m_navigator->viewport()->width();
    QList<int> sizes = m_panelSplitter->sizes();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    const int widest = std::max(sizes[m_panel], total / 2);
    // Nothing changes when nothing is missing or when the splitter does not hold exactly two
    // widgets, since only then is 1 - m_panel the other widget.
    if (missing <= 0 || sizes.size() != 2)
        return;
    // The other widget of the splitter gives up what the navigator lacks.
    const int grown = std::min(sizes[m_panel] + missing, widest);
    // The other widget shrinks by exactly what the panel grows, so the splitter's total width is
    // unchanged.
    sizes[1 - m_panel] -= grown - sizes[m_panel];
    sizes[m_panel] = grown;
    m_panelSplitter->setSizes(sizes);
    fitNavigatorRows();
}

void DataDisplayController::setNavigatorRowsWidth(int width)
{
    m_rowsWidth = width;
    fitNavigatorRows();
}

void DataDisplayController::fitNavigatorRows()
{
    QHeaderView *header = m_navigator->header();
    // room is what the viewport leaves beside the captions column and may be negative in a narrow
    // navigator.
    const int room = m_navigator->viewport()->width() - header->sectionSize(0);
    // The widest count and the caption are never cut; the captions' column gives way first.
    const int needed =
        std::max(static_cast<QAbstractItemView *>(m_navigator)->sizeHintForColumn(1),
                 header->sectionSizeHint(1));
    // Example with m_rowsWidth 60: room 100 and needed 40 give 60; room 55 gives 55; room 40 and
    // needed 52 give 52, wider than the room, so the list scrolls.
    header->resizeSection(1, std::max(needed, std::min(room, m_rowsWidth)));
}

bool DataDisplayController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_navigator && watched == m_navigator->viewport() && event->type() == QEvent::Resize)
        fitNavigatorRows();
    // The filter only reacts to resizes and always passes the event on, never consuming it.
    return QObject::eventFilter(watched, event);
}

// Returns the first page whose object name matches, or -1 when the window has no Messages tab.
int DataDisplayController::findMessagesTab() const
{
    for (int i = 0; i < m_pages->count(); ++i) {
        if (m_pages->widget(i)->objectName() == kMessagesTabName)
            return i;
    }
    return -1;
}

// Searches by view kind in tab order, so the first local-SQL view wins.
ResultsView *DataDisplayController::findLocalSqlView() const
{
    for (int i = 0; i < m_pages->count(); ++i) {
        ResultsView *view = resultsViewOfTab(m_pages->widget(i));
        if (view && view->kind() == ResultsViewKind::LocalSql)
            return view;
    }
    return nullptr;
}

bool DataDisplayController::showLocalSqlResult(const MemoryTable &result, QString *error)
{
    const ScopedUpdatesSuspended suspended(m_pages);
    ResultsView *view = findLocalSqlView();
    if (!view) {
        // addDataSetTab appends after Messages; its " Data set 1" caption is replaced, and
        // hideMessagesTab then moves Messages behind the new tab.
        view = addDataSetTab(0);
        view->setKind(ResultsViewKind::LocalSql);
        m_pages->setTabText(m_pages->indexOf(view), localSqlCaption());
        hideMessagesTab();
    }
    const int tab = m_pages->indexOf(view);
    // The tab is shown and made current before loading, so after a failed load it stays visible
    // and current, and its navigator entry is left unchanged.
    m_pages->setTabVisible(tab, true);
    m_pages->setCurrentIndex(tab);
    if (!view->loadFromDataSet(result, error))
        return false;

    const QString caption = m_pages->tabText(tab).trimmed();
    const QList<QTreeWidgetItem *> found =
        m_navigator->findItems(localSqlCaption(), Qt::MatchExactly, 0);
    // At the tab's place: value-count tabs may have come after the local-SQL tab.
    if (found.isEmpty())
        addNavigatorEntry(caption, view->rowCount(), tab);
    else
        setNavigatorCount(found.first(), view->rowCount());

    const int messages = findMessagesTab();
    // A query error shown earlier is hidden again once a result has loaded.
    if (messages >= 0)
        m_pages->setTabVisible(messages, false);
    return true;
}

// Every local-SQL view is emptied, not just the first; tabs and navigator entries stay.
void DataDisplayController::emptyLocalSqlResult()
{
    for (int i = 0; i < m_pages->count(); ++i) {
        ResultsView *view = resultsViewOfTab(m_pages->widget(i));
        if (view && view->kind() == ResultsViewKind::LocalSql)
            view->emptyData();
    }
}

void DataDisplayController::hideLocalSqlResult()
{
    // Only the tab is hidden; the view and its navigator entry remain, so a later
    // showLocalSqlResult makes the tab visible again.
    if (ResultsView *view = findLocalSqlView())
        m_pages->setTabVisible(m_pages->indexOf(view), false);
}

void DataDisplayController::removeLocalSqlNavigatorEntry()
{
    const QList<QTreeWidgetItem *> found =
        m_navigator->findItems(localSqlCaption(), Qt::MatchExactly, 0);
    if (!found.isEmpty())
        delete found.first();
}

void DataDisplayController::showQueryError(const QString &message)
{
    const QString text = cleanQueryErrorText(message);
    const int tab = findMessagesTab();
    // Without a Messages tab the message is dropped and nothing changes.
    if (tab < 0)
        return;
    m_pages->setTabVisible(tab, true);
    QWidget *page = m_pages->widget(tab);
    // QPlainTextEdit is not a QTextEdit, so both kinds are tried; if the page holds neither, the
    // tab is still shown and activated.
    if (auto *rich = page->findChild<QTextEdit *>())
        rich->setPlainText(text);
    else if (auto *plain = page->findChild<QPlainTextEdit *>())
        plain->setPlainText(text);
    m_pages->setCurrentIndex(tab);
}

std::vector<qint64> DataDisplayController::dataSetRowCounts() const
{
    std::vector<qint64> counts;
    for (int k = 0; k < m_navigator->topLevelItemCount(); ++k)
        counts.push_back(m_navigator->topLevelItem(k)->data(1, Qt::UserRole).toLongLong());
    return counts;
}

// Counts only pages that are results views, so the Messages tab is skipped; with tabs [Data set 1,
// Data set 2, Messages], n = 2 is the second view and n = 3 passes the first check but finds
// nothing.
std::optional<DataSetRef> DataDisplayController::dataSet(int n) const
{
    if (n < 1 || m_pages->count() < n)
        return std::nullopt;
    int number = 0;
    for (int i = 0; i < m_pages->count(); ++i) {
        ResultsView *view = resultsViewOfTab(m_pages->widget(i));
        if (view && ++number == n)
            return DataSetRef{&view->memData(), view->dataSetNotes(), view};
    }
    return std::nullopt;
}

// Hidden data-set tabs, such as a hidden local-SQL tab, do not count.
bool DataDisplayController::hasVisibleDataSet() const
{
    for (int i = 0; i < m_pages->count(); ++i) {
        if (resultsViewOfTab(m_pages->widget(i)) && m_pages->isTabVisible(i))
            return true;
    }
    return false;
}

ResultsView *DataDisplayController::currentResultsView() const
{
    return resultsViewOfTab(m_pages->currentWidget());
}

void DataDisplayController::updateResultsActions(QAction *print, QAction *exportAction) const
{
    const bool enabled = currentResultsView() != nullptr;
    // A null action is skipped, so a caller can pass just one of the two.
    if (print)
        print->setEnabled(enabled);
    if (exportAction)
        exportAction->setEnabled(enabled);
}

void DataDisplayController::attachResultsViewEvents(
    const std::function<ResultsViewHooks(ResultsView *view, int tabIndex)> &makeHooks)
{
    // tabIndex is the page index among all tabs, counting the Messages tab when it comes earlier.
    for (int i = 0; i < m_pages->count(); ++i) {
        if (ResultsView *view = resultsViewOfTab(m_pages->widget(i)))
            view->setHooks(makeHooks(view, i));
    }
}

void DataDisplayController::activateNavigatorEntry(int k)
{
    // Out-of-range indexes, such as -1 for an item that is not top-level, are ignored.
    if (k >= 0 && k < m_pages->count())
        m_pages->setCurrentIndex(k);
}

} // namespace rowcrate

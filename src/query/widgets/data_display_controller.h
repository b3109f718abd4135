#pragma once

#include "query/widgets/results_view.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QTabWidget;
class QTreeWidget;
class QSplitter;
class QTreeWidgetItem;

namespace rowcrate {

/// One data set as other windows fetch it: the view's table, its data-set notes and the view.
struct DataSetRef {
    MemoryTable *table = nullptr;
    QString notes;
    ResultsView *view = nullptr;
};

/// The data-set registry of a query window: the one place that adds data-set
/// tabs with their results views to the window's page control (pgcResults),
/// keeps the navigator list (lvNavigator, columns "Results" and "Rows") in
/// step with them, manages the window's single local-SQL result and shows
/// query errors on the window's Messages tab (the page named "tabMessages").
///
/// Its state is the tabs and the navigator entries themselves: data-set tabs
/// come first in the order they were added, the Messages tab is kept last,
/// navigator entry k belongs to data-set number k + 1 and a local-SQL entry is
/// the last one. Each data-set tab's page is its ResultsView. Both controls
/// are owned by the query window; the tabs and views created here are owned
/// by the page control. Loading errors are returned with their text.
class DataDisplayController : public QObject
{
    Q_OBJECT

public:
    /// Caption of the local-SQL tab and its navigator entry.
    static QString localSqlCaption();

    explicit DataDisplayController(QObject *parent = nullptr);

    /// Binds the two controls (once); a click on navigator entry k selects tab k.
    void init(QTreeWidget *navigator, QTabWidget *pages);
    /// Receiver of the Ctrl+N private message of every view created from now on.
    void setNotesToggleTarget(QObject *target) { m_notesTarget = target; }

    /// A new tab " Data set <position + 1>" at the end, holding a new results view.
    ResultsView *addDataSetTab(int position);
    /// Adds a package data set (tab caption + " (package)"), fills it from the
    /// opened table, applies the grid layout (the dsN.ini text; empty for
    /// none) and adds its navigator entry with the row count. On failure the
    /// new tab is removed again, so tabs and entries stay in step.
    bool addPackageDataSet(int position, MemoryTable table, const QString &sql,
                           const QString &notes, const QByteArray &layoutIni,
                           QString *error = nullptr);

    /// Hides the Messages tab and moves it behind every other tab.
    void hideMessagesTab();
    /// Sizes the navigator's "Results" column to its widest entry; see fitNavigatorRows().
    void sizeNavigatorCaptions();
    /// "Rows" is `width` wide (60 unless set) when the navigator has room for it beside the
    /// captions; in a narrower navigator it gives up what its counts do not need, so they stay
    /// in view, and only then does the list scroll. Followed on every resize.
    void setNavigatorRowsWidth(int width);
    /// The splitter whose widget `panel` holds the navigator: sizeNavigatorCaptions() widens
    /// that panel (up to half the splitter) when whole captions and whole counts need it.
    void setNavigatorPanel(QSplitter *splitter, int panel);
    int findMessagesTab() const;
    /// The local-SQL view, or nullptr; its tab index is pages->indexOf(view).
    ResultsView *findLocalSqlView() const;
    /// Shows a query result in the local-SQL view, creating it (before the
    /// Messages tab) on first use; updates or appends its navigator entry.
    bool showLocalSqlResult(const MemoryTable &result, QString *error = nullptr);
    void emptyLocalSqlResult();
    void hideLocalSqlResult();
    /// "Count values" of a view's field over the rows its grid shows: a data-set tab
    /// " Values of <column>" before the Messages tab, with its navigator entry, made active.
    /// Counting the same field of the same view again refreshes that tab. Null with the
    /// reason when the field cannot be counted.
    ResultsView *showValueCounts(ResultsView &source, int field, QString *error = nullptr);
    /// Removes the first navigator entry of the local-SQL result, if any.
    void removeLocalSqlNavigatorEntry();
    /// Shows the cleaned message on the Messages tab and activates it.
    void showQueryError(const QString &message);

    /// The "Rows" value of every navigator entry, in order.
    std::vector<qint64> dataSetRowCounts() const;
    /// Data set number n (1-based among the data-set tabs, hidden ones too).
    std::optional<DataSetRef> dataSet(int n) const;
    bool hasVisibleDataSet() const;
    /// The view on the active tab, or nullptr (e.g. the Messages tab is active).
    ResultsView *currentResultsView() const;
    /// Print and export are enabled exactly when a results view is current.
    void updateResultsActions(QAction *print, QAction *exportAction) const;
    /// Gives every data-set view the hooks made for it (replacing earlier ones).
    void attachResultsViewEvents(
        const std::function<ResultsViewHooks(ResultsView *view, int tabIndex)> &makeHooks);
    /// What a navigator click on entry k does.
    void activateNavigatorEntry(int k);

    static ResultsView *resultsViewOfTab(QWidget *page);

Q_SIGNALS:
    /// A value-count tab was made or refreshed and is the current tab.
    void valueCountsShown(rowcrate::ResultsView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Entry `at` (appended when -1 or beyond the end), so entries keep the tabs' order.
    void addNavigatorEntry(const QString &caption, qsizetype rows, int at = -1);
    void setNavigatorCount(QTreeWidgetItem *item, qsizetype rows);
    void connectViewCommands(ResultsView *view);

    struct ValueCountsTab {
        QPointer<ResultsView> source;
        int field = -1;
        QPointer<ResultsView> view;
    };
    std::vector<ValueCountsTab> m_valueCounts;
    void fitNavigatorRows();
    void widenNavigatorPanel();

    QPointer<QTreeWidget> m_navigator;
    QPointer<QTabWidget> m_pages;
    QPointer<QObject> m_notesTarget;
    int m_rowsWidth = 60;
    QPointer<QSplitter> m_panelSplitter;
    int m_panel = -1;
};

} // namespace rowcrate

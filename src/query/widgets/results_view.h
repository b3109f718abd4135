#pragma once

#include "core/memory_table.h"
#include "query/column_layout.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QsciScintilla;

namespace rowcrate {

class DataSetTableModel;
class FilterBar;
class RowFilterScan;
class GridCommands;
class HintMarkDelegate;
class ProfileView;

/// What a results view shows; the registry finds a window's one local-SQL view by it.
enum class ResultsViewKind { None = 0, LocalSql = 1, Package = 2, ValueCounts = 3 };

/// Notifications a query window attaches to a results view (all optional).
/// Rows are grid rows (display positions), fields are field indexes of the
/// view's table (unchanged by moving columns on screen).
struct ResultsViewHooks {
    /// The current row is about to change (sent before afterRowChange).
    std::function<void()> beforeRowChange;
    /// The current row changed; its identifier, -1 when there is no row.
    std::function<void(qint64 rowIdentifier)> afterRowChange;
    /// Hint (cell note) of a cell; non-empty texts also mark the cell.
    std::function<QString(qint64 rowIdentifier, int field)> cellHint;
    /// A cell became the selected one.
    std::function<void(int field, qsizetype row)> cellSelected;
    std::function<void(int field, qsizetype row)> cellDoubleClicked;
};

/// One data set on screen: its table in a sortable grid ("Results" tab), its
/// data-set notes ("Notes"), for package data sets that came with it, its
/// SQL text ("SQL"), and the figures of its columns ("Profile").
///
/// The view owns its memory table (memData), whose hidden identifier column
/// SQLROWSUNIQUEIDENTIFIER keys rows for cell notes, and the list of row
/// identifiers in display order, rebuilt after every load and sort. The grid
/// is a table view over a DataSetTableModel with fixed row heights, so it
/// scrolls through millions of rows without per-row work.
///
/// Loads report failure by returning false with an error text and leave the
/// view as it was. Ctrl+N in the grid posts a ToggleNotesFocusEvent to the
/// target set with setNotesToggleTarget(), by default to its top-level window.
class ResultsView : public QWidget
{
    Q_OBJECT

public:
    explicit ResultsView(QWidget *parent = nullptr);
    ~ResultsView() override;

    ResultsViewKind kind() const { return m_kind; }
    void setKind(ResultsViewKind kind) { m_kind = kind; }

    /// Shows a table of a package (it must hold the identifier column), with
    /// its SQL text (an empty text keeps the "SQL" tab hidden) and data-set
    /// notes; selects the first cell and focuses the grid. Kind becomes Package.
    bool loadFromPackageTable(MemoryTable table, const QString &sql, const QString &notes,
                              QString *error = nullptr);
    /// Shows a copy of a query result in its display order: every column whose
    /// name begins with the identifier's name is dropped and a new identifier
    /// numbers the rows 1, 2, 3 ...; columns are sized to their content; the
    /// first cell is selected without taking the focus.
    bool loadFromDataSet(const MemoryTable &source, QString *error = nullptr);
    /// Removes every row; the columns stay.
    void emptyData();

    MemoryTable &memData() { return m_data; }
    const MemoryTable &memData() const { return m_data; }
    QTableView *grid() const { return m_grid; }
    DataSetTableModel *model() const { return m_model; }

    QString dataSetNotes() const;
    QString sqlText() const;
    bool isSqlTabVisible() const;
    /// Every row of memData, shown by the filter or not (the navigator's count).
    qsizetype rowCount() const { return m_data.storedRowCount(); }
    /// Rows in the grid: all of them, or those the filter shows.
    qsizetype shownRowCount() const { return m_data.rowCount(); }
    /// Identifier of the grid's current row, -1 when there is none.
    qint64 currentRowIdentifier() const;
    /// Field index of the grid's selected column, -1 when there is none.
    int selectedColumn() const;
    /// Identifier of grid row n, -1 when n is outside the row-identifier list.
    qint64 rowIdAt(qsizetype row) const;
    const std::vector<qint64> &rowIds() const { return m_rowIds; }

    /// Selects the cell and scrolls it into view; nothing for a field that is
    /// not shown or a row that does not exist.
    void gotoCell(int field, qsizetype row);
    /// gotoCell() on the row with that identifier; nothing when it is not listed.
    void gotoNote(int field, qint64 rowIdentifier);
    /// Repaints the selected cell (its hint mark may have changed).
    void refreshCurrentCell();

    /// What a click on a column header does: sortable fields sort (the marked
    /// column flips its direction, any other column sorts ascending), others
    /// leave the order and the mark alone.
    void headerClicked(int column);
    /// Sorts the table's display order on a field, marks it and rebuilds the row identifiers.
    void sortByField(int field, bool ascending);
    /// Field whose column carries the sort mark, -1 for none.
    int sortMarkedField() const { return m_sortedField; }

    /// Column layout of the grid, one entry per field of the table.
    ColumnLayout columnLayout() const;
    /// Applies visibility, position, width, sort direction and the sort mark of
    /// a layout to the grid's columns, without re-sorting the table.
    void applyColumnLayout(const ColumnLayout &layout);
    bool applyLayoutFile(const QString &path, QString *error = nullptr);
    /// Sizes every shown column to the widest of its caption and its cell texts.
    void sizeColumnsToContent();
    /// Sizes one model column that way ("Fit column to contents").
    void sizeColumnToContent(int column);
    /// Copy, select all and column fitting, with the grid's context menus.
    GridCommands *gridCommands() const { return m_gridCommands; }

    /// The "Profile" page: the figures of every shown column.
    ProfileView *profileView() const { return m_profile; }
    /// The tabs "Results", "Notes", "SQL" and "Profile".
    QTabWidget *pages() const { return m_tabs; }

    /// The find-and-filter bar above the grid, hidden until opened.
    FilterBar *filterBar() const { return m_filterBar; }
    /// Opens the filter bar (Ctrl+Shift+F in a query window) with the caret in its text.
    void showFilterBar();
    /// Shows only the rows where a visible column contains `text`, ignoring case; an empty
    /// text shows every row. The table's display order is narrowed, no row is copied; the
    /// current row stays current when it is still shown.
    void setFilterText(const QString &text);
    /// What typing in the bar does: setFilterText() at once for tables under
    /// backgroundFilterRows() rows, for larger ones a search on another thread whose result is
    /// shown when it completes (filtered()); a newer text drops the search still running and
    /// goes on from the rows it had not yet ruled out.
    void filterAsTyped(const QString &text);
    static constexpr qsizetype kBackgroundFilterRows = 50'000;
    qsizetype backgroundFilterRows() const { return m_backgroundFilterRows; }
    void setBackgroundFilterRows(qsizetype rows) { m_backgroundFilterRows = rows; }

    /// NULL cells show a grey italic "NULL" instead of nothing.
    void setShowNullMarker(bool show);
    bool showNullMarker() const;

    void setHooks(ResultsViewHooks hooks);
    void setNotesToggleTarget(QObject *target) { m_notesTarget = target; }

Q_SIGNALS:
    /// The rows were sorted: the selected cell stays where it is on screen and may now
    /// show another row. The row identifiers are already rebuilt.
    void sorted();
    /// The filter changed the rows shown; the row identifiers are already rebuilt.
    void filtered();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void afterLoad();
    /// Forgets the filter of a table that was replaced or emptied, and closes the bar.
    void resetFilter();
    /// Drops a background search; called before anything changes the table it reads.
    void stopFilterScan();
    /// The rows a search for `text` need test: the earlier result or the rows a dropped search
    /// had not ruled out when `text` holds its text, else every row.
    std::vector<bool> filterCandidates(const QString &text, const std::vector<int> &fields);
    void filterScanFinished(quint64 generation);
    void applyFilter(const QString &text, const std::vector<int> &fields, std::vector<bool> match);
    void updateFilterCount();
    std::vector<int> shownFields() const;
    void resetColumns();
    void rebuildRowIds();
    void selectFirstCell(bool focus);
    void showSortMark();
    int cellMargin() const;
    /// Width that shows a column's caption and its widest cell text.
    int contentWidth(int column) const;
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);

    MemoryTable m_data;
    std::vector<qint64> m_rowIds;
    ResultsViewKind m_kind = ResultsViewKind::None;
    std::vector<bool> m_sortAscending; ///< per field: the direction its column sorts in
    std::vector<int> m_hiddenWidths;   ///< per field: width of a column hidden by a layout
    int m_sortedField = -1;
    ResultsViewHooks m_hooks;
    QPointer<QObject> m_notesTarget;

    DataSetTableModel *m_model = nullptr;
    GridCommands *m_gridCommands = nullptr;
    HintMarkDelegate *m_delegate = nullptr;
    FilterBar *m_filterBar = nullptr;
    QString m_filterText;            ///< the text of the filter in force
    std::vector<int> m_filterFields; ///< the fields it looked at
    std::vector<bool> m_filterMatch; ///< its result, narrowed further as the text grows
    std::unique_ptr<RowFilterScan> m_filterScan;
    /// Counts searches started: a result of an older one is dropped.
    quint64 m_filterGeneration = 0;
    qsizetype m_backgroundFilterRows = kBackgroundFilterRows;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_tabResults = nullptr;
    QWidget *m_tabNotes = nullptr;
    QWidget *m_tabSql = nullptr;
    QTableView *m_grid = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QsciScintilla *m_sql = nullptr;
    ProfileView *m_profile = nullptr;
};

} // namespace rowcrate

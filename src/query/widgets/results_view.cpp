/*
 * Shows one MemoryTable, m_data, in a grid through a DataSetTableModel, with further tabs for
 * notes, read-only SQL and a profile. A table arrives either moved in from a package, which must
 * already hold the row identifier column, or copied from another data set, which gets a fresh
 * hidden identifier column numbered 1 to n. Each load stops the filter scan, brackets the change
 * with the model's begin and end table change, then resets the filter and rebuilds m_rowIds, which
 * maps a grid row to its row identifier. The owner's hooks run as the current cell moves, and
 * Ctrl+N in the grid posts a notes-focus event.
 */
#include "query/widgets/results_view.h"

#include "core/row_identifier.h"
#include "query/data_set_table_model.h"
#include "query/row_filter_scan.h"
#include "query/widgets/filter_bar.h"
#include "query/widgets/grid_commands.h"
#include "query/widgets/hint_mark_delegate.h"
#include "query/widgets/profile_view.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/sql_editor_defaults.h"
#include "widgetkit/toggle_notes_focus_event.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace rowcrate
{

namespace
{

// Wraps a widget in a page with no margins; the page's layout is a QVBoxLayout, which buildUi
// relies on when it casts it to insert the filter bar.
QWidget *pageWithLayout(QWidget *child, const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return page;
}

} // namespace

// The filter scan exists before buildUi runs.
ResultsView::ResultsView(QWidget *parent)
    : QWidget(parent), m_filterScan(std::make_unique<RowFilterScan>())
{
    setObjectName(QStringLiteral("frmResults"));
    buildUi();
    applyFontFix(this);
}

ResultsView::~ResultsView()
{
    stopFilterScan();
    // The model points into m_data, which goes before the child widgets do; its reset also
    // stops the profile's work on m_data.
    m_grid->setModel(nullptr);
    m_model->setTable(nullptr);
}

// The model is bound to m_data once; loads assign into m_data in place, so that pointer stays
// valid for the view's whole life.
void ResultsView::buildUi()
{
    m_model = new DataSetTableModel(this);
    m_model->setTable(&m_data);

    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("grdResults"));
    m_grid->setModel(m_model);
    // The delegate draws the hint marks and the null marker that setShowNullMarker switches.
    m_delegate = new HintMarkDelegate(m_grid);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Several cells may be selected for copying; the current cell still drives the notes.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setShowGrid(true);
    m_grid->setWordWrap(false);
    m_grid->setSortingEnabled(false);
    // Fixed, equal row heights: the view then finds rows by arithmetic and
    // never asks the model for row sizes, whatever the row count.
    QHeaderView *rows = m_grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Example: with a font 16 pixels high, every row is 20 pixels high.
    rows->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    // Row numbers: the display position, counted from 1.
    rows->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rows->setSectionsClickable(true);
    QHeaderView *columns = m_grid->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionsClickable(true);
    columns->setSectionsMovable(true);
    columns->setHighlightSections(false);
    columns->setSortIndicatorShown(true);
    // Column -1: no column shows as sorted at first; header clicks go to headerClicked.
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    connect(columns, &QHeaderView::sectionClicked, this, &ResultsView::headerClicked);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ResultsView::onCurrentChanged);
    // Reports the table field behind the clicked model column together with the grid row.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_hooks.cellDoubleClicked && index.isValid())
            m_hooks.cellDoubleClicked(m_model->fieldAt(index.column()), index.row());
    });
    // The filter catches Ctrl+N before the grid handles it.
    m_grid->installEventFilter(this);
    m_gridCommands = new GridCommands(this);

    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("mmNotes"));
    // The look of every SQL editor, but plain text: the SQL is shown, not edited.
    m_sql = new QsciScintilla;
    m_sql->setObjectName(QStringLiteral("mmSQL"));
    setSQLEditorDefaults(m_sql);
    m_sql->setReadOnly(true);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("pgcResults"));
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabResults = pageWithLayout(m_grid, QStringLiteral("tabResults"));
    m_filterBar = new FilterBar;
    // The cast holds because pageWithLayout built a QVBoxLayout; index 0 puts the filter bar above
    // the grid.
    static_cast<QVBoxLayout *>(m_tabResults->layout())->insertWidget(0, m_filterBar);
    connect(m_filterBar, &FilterBar::textChanged, this, &ResultsView::filterAsTyped);
    connect(m_filterBar, &FilterBar::closed, m_grid, [this] { m_grid->setFocus(); });
    m_tabNotes = pageWithLayout(m_notes, QStringLiteral("tabNotes"));
    m_tabSql = pageWithLayout(m_sql, QStringLiteral("tabSQL"));
    m_tabs->addTab(m_tabResults, tr("Results"));
    m_tabs->addTab(m_tabNotes, tr("Notes"));
    m_tabs->addTab(m_tabSql, tr("SQL"));
    m_profile = new ProfileView(this);
    m_tabs->addTab(m_profile, tr("Profile"));
    // The SQL tab stays hidden until loadFromPackageTable receives SQL that is not empty.
    m_tabs->setTabVisible(m_tabs->indexOf(m_tabSql), false);
    m_tabs->setCurrentWidget(m_tabResults);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
}

// A package table must already carry the row identifier column; if it is missing, the method
// returns false and the view is left as it was. The column is hidden, not dropped, so row
// identifiers stay available. m_kind becomes Package only on success.
bool ResultsView::loadFromPackageTable(MemoryTable table, const QString &sql, const QString &notes,
                                       QString *error)
{
    const int idField = table.fieldIndex(kRowIdentifierField);
    if (idField < 0) {
        if (error)
            *error = tr("The table has no column %1.").arg(kRowIdentifierField);
        return false;
    }
    FieldDef hidden = table.field(idField);
    hidden.visible = false;
    table.setFieldAttributes(idField, hidden);

    // The scan is stopped before m_data is replaced under it.
    stopFilterScan();
    m_model->beginTableChange();
    m_data = std::move(table);
    m_model->endTableChange();
    resetColumns();
    m_notes->setPlainText(notes);
    // Empty SQL leaves the SQL tab and its text as they were.
    if (!sql.isEmpty()) {
        // Line breaks as a plain text editor keeps them, so the text reads back the same.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r"));
        m_sql->setText(QString(sql).replace(lineBreak, QStringLiteral("\n")));
        m_tabs->setTabVisible(m_tabs->indexOf(m_tabSql), true);
    }
    afterLoad();
    selectFirstCell(true);
    m_kind = ResultsViewKind::Package;
    return true;
}

// A view may not copy its own table, since m_data is rewritten while source rows are read. Columns
// with the row identifier prefix are left out and one hidden identifier column goes last. Example:
// source fields A, id, B give fields A, B, id, with sourceColumns [0, 2] and idField 2.
bool ResultsView::loadFromDataSet(const MemoryTable &source, QString *error)
{
    if (&source == &m_data) {
        if (error)
            *error = tr("A results view cannot load its own table.");
        return false;
    }
    std::vector<FieldDef> fields;
    std::vector<int> sourceColumns;
    for (int f = 0; f < source.fieldCount(); ++f) {
        if (hasRowIdentifierPrefix(source.field(f).name))
            continue;
        fields.push_back(source.field(f));
        sourceColumns.push_back(f);
    }
    FieldDef id = FieldDef::of(kRowIdentifierField.toString(), FieldType::AutoInc);
    id.visible = false;
    fields.push_back(id);
    const int idField = static_cast<int>(fields.size()) - 1;

    stopFilterScan();
    m_model->beginTableChange();
    m_data.setFields(std::move(fields));
    m_data.setNextAutoIncValue(1);
    m_data.reserveRows(static_cast<size_t>(source.rowCount()));
    // Rows are copied in the order source.rowAt gives for each position, and each row's identifier
    // is its position + 1: three rows get 1, 2 and 3.
    for (qsizetype pos = 0; pos < source.rowCount(); ++pos) {
        const qsizetype from = source.rowAt(pos);
        const qsizetype row = m_data.appendRow();
        for (size_t c = 0; c < sourceColumns.size(); ++c)
            m_data.copyValue(row, static_cast<int>(c), source, from, sourceColumns[c]);
        // Set explicitly: copied auto-increment columns move the shared counter.
        m_data.setInt(row, idField, pos + 1);
    }
    // The counter continues after the last identifier: 4 in the three-row example.
    m_data.setNextAutoIncValue(source.rowCount() + 1);
    m_model->endTableChange();

    resetColumns();
    sizeColumnsToContent();
    afterLoad();
    selectFirstCell(false);
    return true;
}

// Keeps the fields but drops every row; m_rowIds is rebuilt to empty.
void ResultsView::emptyData()
{
    stopFilterScan();
    m_model->clearRows();
    resetFilter();
    rebuildRowIds();
}

void ResultsView::afterLoad()
{
    resetFilter();
    rebuildRowIds();
    m_tabs->setCurrentWidget(m_tabResults);
}

// logicalIndex(0) is the leftmost column as shown, because columns can be moved. An empty grid
// gets no current cell.
void ResultsView::selectFirstCell(bool focus)
{
    if (m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return;
    const int column = m_grid->horizontalHeader()->logicalIndex(0);
    m_grid->setCurrentIndex(m_model->index(0, column));
    if (focus)
        m_grid->setFocus();
}

// Caches each grid position's row identifier; rowIdAt reads this cache and gotoNote searches it.
void ResultsView::rebuildRowIds()
{
    m_rowIds.clear();
    m_rowIds.reserve(static_cast<size_t>(m_data.rowCount()));
    for (qsizetype pos = 0; pos < m_data.rowCount(); ++pos)
        m_rowIds.push_back(m_model->rowIdentifierAt(pos));
}

QString ResultsView::dataSetNotes() const
{
    return m_notes->toPlainText();
}

QString ResultsView::sqlText() const
{
    return m_sql->text();
}

bool ResultsView::isSqlTabVisible() const
{
    return m_tabs->isTabVisible(m_tabs->indexOf(m_tabSql));
}

// -1 when there is no current cell.
qint64 ResultsView::currentRowIdentifier() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? rowIdAt(current.row()) : -1;
}

int ResultsView::selectedColumn() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? m_model->fieldAt(current.column()) : -1;
}

// A row outside the cache gives -1, the same as having no current cell.
qint64 ResultsView::rowIdAt(qsizetype row) const
{
    if (row < 0 || row >= static_cast<qsizetype>(m_rowIds.size()))
        return -1;
    return m_rowIds[static_cast<size_t>(row)];
}

// A field with no column in the model, or a row out of range, leaves the current cell unchanged.
void ResultsView::gotoCell(int field, qsizetype row)
{
    const int column = m_model->columnOfField(field);
    if (column < 0 || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(static_cast<int>(row), column);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
}

// A linear search takes the first match; an identifier not in the view does nothing.
void ResultsView::gotoNote(int field, qint64 rowIdentifier)
{
    const auto it = std::find(m_rowIds.begin(), m_rowIds.end(), rowIdentifier);
    if (it != m_rowIds.end())
        gotoCell(field, it - m_rowIds.begin());
}

// Repaints only the current cell's rectangle.
void ResultsView::refreshCurrentCell()
{
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        m_grid->viewport()->update(m_grid->visualRect(current));
}

void ResultsView::setShowNullMarker(bool show)
{
    // An unchanged setting skips the repaint of the whole viewport.
    if (show == m_delegate->showNullMarker())
        return;
    m_delegate->setShowNullMarker(show);
    m_grid->viewport()->update();
}

bool ResultsView::showNullMarker() const
{
    return m_delegate->showNullMarker();
}

// The cell hint hook also goes to the model, which asks it for hints.
void ResultsView::setHooks(ResultsViewHooks hooks)
{
    m_hooks = std::move(hooks);
    m_model->setHintProvider(m_hooks.cellHint);
}

// The row hooks fire only when the row changes or when there was no previous cell, beforeRowChange
// ahead of afterRowChange; afterRowChange gets -1 when the current cell is cleared. cellSelected
// fires on every valid move, including moves within the same row.
void ResultsView::onCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (current.row() != previous.row() || !previous.isValid()) {
        if (m_hooks.beforeRowChange)
            m_hooks.beforeRowChange();
        if (m_hooks.afterRowChange)
            m_hooks.afterRowChange(current.isValid() ? rowIdAt(current.row()) : -1);
    }
    if (current.isValid() && m_hooks.cellSelected)
        m_hooks.cellSelected(m_model->fieldAt(current.column()), current.row());
}

bool ResultsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Ctrl alone counts; Ctrl+Shift+N passes on to the grid.
        if (key->key() == Qt::Key_N && key->modifiers() == Qt::ControlModifier) {
            // The event goes to m_notesTarget when one is set, otherwise to the top-level window,
            // and the key is consumed.
            ToggleNotesFocusEvent::post(m_notesTarget ? m_notesTarget.data() : window());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rowcrate

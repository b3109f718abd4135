#include "query/widgets/results_view.h"

#include "widgetkit/apply_font_fix.h"

#include "core/row_identifier.h"
#include "query/column_content_scanner.h"
#include "query/data_set_table_model.h"
#include "query/default_column_width.h"
#include "query/row_filter.h"
#include "query/row_filter_scan.h"
#include "query/widgets/filter_bar.h"
#include "query/widgets/grid_commands.h"
#include "query/widgets/header_caption_width.h"
#include "query/widgets/hint_mark_delegate.h"
#include "query/widgets/profile_view.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/scoped_busy_cursor.h"
#include "widgetkit/sql_editor_defaults.h"
#include "widgetkit/toggle_notes_focus_event.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace rowcrate {

namespace {

/// Texts measured exactly per column when sizing to content: the longest by
/// estimate, so kerning or a misjudged character cannot hide the widest.
constexpr int kMeasuredTexts = 16;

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

void ResultsView::buildUi()
{
    m_model = new DataSetTableModel(this);
    m_model->setTable(&m_data);

    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("grdResults"));
    m_grid->setModel(m_model);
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
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    connect(columns, &QHeaderView::sectionClicked, this, &ResultsView::headerClicked);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ResultsView::onCurrentChanged);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_hooks.cellDoubleClicked && index.isValid())
            m_hooks.cellDoubleClicked(m_model->fieldAt(index.column()), index.row());
    });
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
    m_tabs->setTabVisible(m_tabs->indexOf(m_tabSql), false);
    m_tabs->setCurrentWidget(m_tabResults);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
}

bool ResultsView::loadFromPackageTable(MemoryTable table, const QString &sql,
                                       const QString &notes, QString *error)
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

    stopFilterScan();
    m_model->beginTableChange();
    m_data = std::move(table);
    m_model->endTableChange();
    resetColumns();
    m_notes->setPlainText(notes);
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
    for (qsizetype pos = 0; pos < source.rowCount(); ++pos) {
        const qsizetype from = source.rowAt(pos);
        const qsizetype row = m_data.appendRow();
        for (size_t c = 0; c < sourceColumns.size(); ++c)
            m_data.copyValue(row, static_cast<int>(c), source, from, sourceColumns[c]);
        // Set explicitly: copied auto-increment columns move the shared counter.
        m_data.setInt(row, idField, pos + 1);
    }
    m_data.setNextAutoIncValue(source.rowCount() + 1);
    m_model->endTableChange();

    resetColumns();
    sizeColumnsToContent();
    afterLoad();
    selectFirstCell(false);
    return true;
}

void ResultsView::emptyData()
{
    stopFilterScan();
    m_model->clearRows();
    resetFilter();
    rebuildRowIds();
}

void ResultsView::resetFilter()
{
    stopFilterScan();
    m_filterText.clear();
    m_filterFields.clear();
    m_filterMatch = {};
    {
        const QSignalBlocker blocker(m_filterBar);
        m_filterBar->edit()->clear();
    }
    m_filterBar->hide();
    updateFilterCount();
}

void ResultsView::updateFilterCount()
{
    m_filterBar->setCounts(m_data.rowCount(), m_data.storedRowCount());
}

void ResultsView::showFilterBar()
{
    m_tabs->setCurrentWidget(m_tabResults);
    updateFilterCount();
    m_filterBar->open();
}

std::vector<int> ResultsView::shownFields() const
{
    const QHeaderView *header = m_grid->horizontalHeader();
    std::vector<int> fields;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (!header->isSectionHidden(column))
            fields.push_back(m_model->fieldAt(column));
    }
    return fields;
}

void ResultsView::setFilterText(const QString &text)
{
    stopFilterScan();
    if (text == m_filterText && m_data.hasRowFilter() == !text.isEmpty())
        return;
    const ScopedBusyCursor busy;
    const std::vector<int> fields = shownFields();
    std::vector<bool> match;
    if (!text.isEmpty()) {
        match = filterCandidates(text, fields);
        RowFilter::narrow(m_data, fields, text, match);
    }
    applyFilter(text, fields, std::move(match));
}

void ResultsView::filterAsTyped(const QString &text)
{
    if (text.isEmpty() || m_data.storedRowCount() < m_backgroundFilterRows) {
        setFilterText(text);
        return;
    }
    const std::vector<int> fields = shownFields();
    std::vector<bool> candidates = filterCandidates(text, fields);
    const quint64 generation = ++m_filterGeneration;
    m_filterScan->start(m_data, fields, text, std::move(candidates), [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { filterScanFinished(generation); }, Qt::QueuedConnection);
    });
}

void ResultsView::stopFilterScan()
{
    ++m_filterGeneration;
    m_filterScan->takeCandidates();
}

std::vector<bool> ResultsView::filterCandidates(const QString &text, const std::vector<int> &fields)
{
    // A longer text can only match fewer rows: rows already ruled out stay out.
    const auto narrows = [&](const QString &earlier, const std::vector<int> &earlierFields) {
        return !earlier.isEmpty() && earlierFields == fields &&
               text.contains(earlier, Qt::CaseInsensitive);
    };
    if (m_filterScan->hasCandidates()) {
        m_filterScan->stop();
        const bool reuse = narrows(m_filterScan->text(), m_filterScan->fields());
        std::vector<bool> dropped = m_filterScan->takeCandidates();
        if (reuse)
            return dropped;
    }
    if (narrows(m_filterText, m_filterFields))
        return m_filterMatch;
    return {};
}

void ResultsView::filterScanFinished(quint64 generation)
{
    if (generation != m_filterGeneration || !m_filterScan->stop())
        return;
    const QString text = m_filterScan->text();
    const std::vector<int> fields = m_filterScan->fields();
    applyFilter(text, fields, m_filterScan->takeCandidates());
}

void ResultsView::applyFilter(const QString &text, const std::vector<int> &fields,
                              std::vector<bool> match)
{
    const qint64 currentId = currentRowIdentifier();
    const int currentField = selectedColumn();
    QHeaderView *header = m_grid->horizontalHeader();
    const QByteArray columns = header->saveState();
    m_model->beginTableChange();
    if (text.isEmpty())
        m_data.clearRowFilter();
    else
        m_data.setRowFilter(match);
    m_model->endTableChange();
    header->restoreState(columns);

    m_filterText = text;
    m_filterFields = fields;
    m_filterMatch = std::move(match);
    rebuildRowIds();
    updateFilterCount();
    const auto it = std::find(m_rowIds.begin(), m_rowIds.end(), currentId);
    if (currentId >= 0 && it != m_rowIds.end())
        gotoCell(currentField, it - m_rowIds.begin());
    else
        selectFirstCell(false);
    Q_EMIT filtered();
}

void ResultsView::resetColumns()
{
    const auto fieldCount = static_cast<size_t>(m_data.fieldCount());
    m_sortAscending.assign(fieldCount, true);
    m_hiddenWidths.assign(fieldCount, 0);
    m_sortedField = -1;

    // A model reset keeps the header's moved and hidden sections: start over
    // from field order with every column shown.
    QHeaderView *header = m_grid->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        header->setSectionHidden(column, false);
        header->moveSection(header->visualIndex(column), column);
    }
    const QFontMetrics cells(m_grid->font());
    const int extra = 2 * cellMargin() + 5;
    // Digits are wider than the average letter in most faces, and dates and numbers are all
    // digits: a date column sized by the average would cut its own text.
    const int charWidth = std::max(cells.averageCharWidth(), cells.horizontalAdvance(u'0'));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const FieldDef &def = m_data.field(m_model->fieldAt(c));
        const int chars = DefaultColumnWidth::characters(def);
        const int width =
            std::max(chars * charWidth + extra, captionWidthBesideSortArrow(*header, def.label()));
        header->resizeSection(c, width);
    }
    showSortMark();
}

void ResultsView::afterLoad()
{
    resetFilter();
    rebuildRowIds();
    m_tabs->setCurrentWidget(m_tabResults);
}

void ResultsView::selectFirstCell(bool focus)
{
    if (m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return;
    const int column = m_grid->horizontalHeader()->logicalIndex(0);
    m_grid->setCurrentIndex(m_model->index(0, column));
    if (focus)
        m_grid->setFocus();
}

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

qint64 ResultsView::rowIdAt(qsizetype row) const
{
    if (row < 0 || row >= static_cast<qsizetype>(m_rowIds.size()))
        return -1;
    return m_rowIds[static_cast<size_t>(row)];
}

void ResultsView::gotoCell(int field, qsizetype row)
{
    const int column = m_model->columnOfField(field);
    if (column < 0 || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(static_cast<int>(row), column);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
}

void ResultsView::gotoNote(int field, qint64 rowIdentifier)
{
    const auto it = std::find(m_rowIds.begin(), m_rowIds.end(), rowIdentifier);
    if (it != m_rowIds.end())
        gotoCell(field, it - m_rowIds.begin());
}

void ResultsView::refreshCurrentCell()
{
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        m_grid->viewport()->update(m_grid->visualRect(current));
}

void ResultsView::headerClicked(int column)
{
    const int field = m_model->fieldAt(column);
    if (field < 0 || !m_model->isSortableColumn(column)) {
        // The header flips its indicator on any click; put the real mark back.
        showSortMark();
        return;
    }
    const bool ascending =
        field == m_sortedField ? !m_sortAscending[static_cast<size_t>(field)] : true;
    sortByField(field, ascending);
}

void ResultsView::sortByField(int field, bool ascending)
{
    const int column = m_model->columnOfField(field);
    if (column < 0 || !m_model->isSortableColumn(column))
        return;
    const ScopedBusyCursor busy;
    m_model->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_sortedField = field;
    m_sortAscending[static_cast<size_t>(field)] = ascending;
    showSortMark();
    rebuildRowIds();
    Q_EMIT sorted();
}

void ResultsView::showSortMark()
{
    QHeaderView *header = m_grid->horizontalHeader();
    const int column = m_model->columnOfField(m_sortedField);
    if (column < 0) {
        header->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    const bool ascending = m_sortAscending[static_cast<size_t>(m_sortedField)];
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // A layout may have made the column narrower than its caption: the arrow would cut it.
    const int whole = captionWidthBesideSortArrow(*header, m_data.field(m_sortedField).label());
    if (header->sectionSize(column) < whole)
        header->resizeSection(column, whole);
}

ColumnLayout ResultsView::columnLayout() const
{
    const QHeaderView *header = m_grid->horizontalHeader();
    const int fieldCount = m_data.fieldCount();
    ColumnLayout layout;
    layout.columns.resize(static_cast<size_t>(fieldCount));

    // Positions count every field; shown columns take the slots of their
    // fields in on-screen order, the others keep their field index.
    std::vector<int> shownFields;
    for (int visual = 0; visual < m_model->columnCount(); ++visual)
        shownFields.push_back(m_model->fieldAt(header->logicalIndex(visual)));
    std::vector<int> slots = shownFields;
    std::sort(slots.begin(), slots.end());

    for (int f = 0; f < fieldCount; ++f) {
        ColumnLayout::Column &entry = layout.columns[static_cast<size_t>(f)];
        const int column = m_model->columnOfField(f);
        const bool hidden = column < 0 || header->isSectionHidden(column);
        entry.ascending = m_sortAscending[static_cast<size_t>(f)];
        entry.visible = !hidden;
        entry.sorted = f == m_sortedField;
        entry.position = f;
        if (column < 0)
            entry.width = header->defaultSectionSize();
        else if (hidden)
            entry.width = m_hiddenWidths[static_cast<size_t>(f)];
        else
            entry.width = header->sectionSize(column);
    }
    for (size_t k = 0; k < shownFields.size(); ++k)
        layout.columns[static_cast<size_t>(shownFields[k])].position = slots[k];
    return layout;
}

void ResultsView::applyColumnLayout(const ColumnLayout &layout)
{
    QHeaderView *header = m_grid->horizontalHeader();
    const int count = std::min(m_data.fieldCount(), static_cast<int>(layout.columns.size()));
    int sorted = m_sortedField;
    for (int f = 0; f < count; ++f) {
        const ColumnLayout::Column &entry = layout.columns[static_cast<size_t>(f)];
        if (entry.ascending)
            m_sortAscending[static_cast<size_t>(f)] = *entry.ascending;
        if (entry.sorted)
            sorted = *entry.sorted ? f : (sorted == f ? -1 : sorted);
        const int column = m_model->columnOfField(f);
        if (column < 0)
            continue;
        if (entry.width) {
            if (header->isSectionHidden(column))
                m_hiddenWidths[static_cast<size_t>(f)] = *entry.width;
            else
                header->resizeSection(column, *entry.width);
        }
        if (entry.visible && *entry.visible == header->isSectionHidden(column)) {
            if (*entry.visible) {
                header->setSectionHidden(column, false);
                if (m_hiddenWidths[static_cast<size_t>(f)] > 0)
                    header->resizeSection(column, m_hiddenWidths[static_cast<size_t>(f)]);
            } else {
                m_hiddenWidths[static_cast<size_t>(f)] = header->sectionSize(column);
                header->setSectionHidden(column, true);
            }
        }
    }

    // Order the shown columns by their stored positions; a column without
    // one keeps its field index as position.
    std::vector<int> order;
    for (int visual = 0; visual < m_model->columnCount(); ++visual)
        order.push_back(header->logicalIndex(visual));
    const auto key = [&](int column) {
        const int f = m_model->fieldAt(column);
        return f < count && layout.columns[static_cast<size_t>(f)].position
                   ? *layout.columns[static_cast<size_t>(f)].position
                   : f;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return key(a) < key(b); });
    for (int target = 0; target < static_cast<int>(order.size()); ++target)
        header->moveSection(header->visualIndex(order[static_cast<size_t>(target)]), target);

    m_sortedField = sorted;
    showSortMark();
}

bool ResultsView::applyLayoutFile(const QString &path, QString *error)
{
    ColumnLayout layout;
    if (!ColumnLayout::readFile(path, m_data.fieldCount(), layout, error))
        return false;
    applyColumnLayout(layout);
    return true;
}

int ResultsView::cellMargin() const
{
    return m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1;
}

int ResultsView::contentWidth(int column) const
{
    const QHeaderView *header = m_grid->horizontalHeader();
    const QFontMetrics cells(m_grid->font());
    ColumnContentScanner::GlyphWidths glyphs;
    for (char16_t c = 0; c < glyphs.ascii.size(); ++c)
        glyphs.ascii[c] = cells.horizontalAdvance(QChar(c));
    glyphs.other = cells.horizontalAdvance(QChar(u'W'));
    const int field = m_model->fieldAt(column);
    int widest = 0;
    for (qsizetype row : ColumnContentScanner::longestRows(m_data, field, kMeasuredTexts, &glyphs))
        widest = std::max(widest, cells.horizontalAdvance(m_data.displayText(row, field)));
    return std::max(widest + 2 * cellMargin() + 5,
                    captionWidthBesideSortArrow(*header, m_data.field(field).label()));
}

void ResultsView::sizeColumnsToContent()
{
    for (int column = 0; column < m_model->columnCount(); ++column)
        sizeColumnToContent(column);
}

void ResultsView::sizeColumnToContent(int column)
{
    QHeaderView *header = m_grid->horizontalHeader();
    if (column < 0 || column >= m_model->columnCount() || header->isSectionHidden(column))
        return;
    header->resizeSection(column, contentWidth(column));
}

void ResultsView::setShowNullMarker(bool show)
{
    if (show == m_delegate->showNullMarker())
        return;
    m_delegate->setShowNullMarker(show);
    m_grid->viewport()->update();
}

bool ResultsView::showNullMarker() const
{
    return m_delegate->showNullMarker();
}

void ResultsView::setHooks(ResultsViewHooks hooks)
{
    m_hooks = std::move(hooks);
    m_model->setHintProvider(m_hooks.cellHint);
}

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
        if (key->key() == Qt::Key_N && key->modifiers() == Qt::ControlModifier) {
            ToggleNotesFocusEvent::post(m_notesTarget ? m_notesTarget.data() : window());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rowcrate

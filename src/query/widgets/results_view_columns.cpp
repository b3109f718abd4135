/*
 * Keeps the grid's columns in step with the view's table. After a load, resetColumns puts the
 * header back in field order with every column shown and a default width per field, and sizes the
 * per-field vectors m_sortAscending and m_hiddenWidths that every other method here indexes by
 * field. Header clicks become sorts of the table's display order, and showSortMark keeps the
 * header's arrow on m_sortedField in m_sortAscending's direction. columnLayout and
 * applyColumnLayout turn the header's state into a ColumnLayout and back; m_hiddenWidths holds the
 * width a column had when a layout hid it, so it can come back at that width. Sizing to content
 * measures only the few rows estimated to be longest.
 */
#include "query/widgets/results_view.h"

#include "query/column_content_scanner.h"
#include "query/data_set_table_model.h"
#include "query/default_column_width.h"
#include "query/widgets/header_caption_width.h"
#include "widgetkit/scoped_busy_cursor.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace rowcrate
{

namespace
{

/// Texts measured exactly per column when sizing to content: the longest by
/// estimate, so kerning or a misjudged character cannot hide the widest.
constexpr int kMeasuredTexts = 16;

} // namespace

void ResultsView::resetColumns()
{
    const auto fieldCount = static_cast<size_t>(m_data.fieldCount());
    // Width 0 means no width is remembered: applyColumnLayout restores a hidden width only when it
    // is above 0.
    m_sortAscending.assign(fieldCount, true);
    m_hiddenWidths.assign(fieldCount, 0);
    m_sortedField = -1;

    // A model reset keeps the header's moved and hidden sections: start over
    // from field order with every column shown.
    QHeaderView *header = m_grid->horizontalHeader();
    // Moving each logical column to its own index in ascending order ends in field order. Example:
    // screen order 2,0,1 becomes 0,2,1 after column 0 and 0,1,2 after column 1.
    for (int column = 0; column < header->count(); ++column) {
        header->setSectionHidden(column, false);
        header->moveSection(header->visualIndex(column), column);
    }
    const QFontMetrics cells(m_grid->font());
    // Room for the margin on both sides of the text plus 5 pixels. With a margin of 3 this is 11.
    const int extra = 2 * cellMargin() + 5;
    // Digits are wider than the average letter in most faces, and dates and numbers are all
    // digits: a date column sized by the average would cut its own text.
    const int charWidth = std::max(cells.averageCharWidth(), cells.horizontalAdvance(u'0'));
    // Each column gets its field's default character count times the digit-safe character width
    // plus the padding, but never less than its caption beside the sort arrow. Example: 10
    // characters of 7 pixels with 11 pixels of padding give 81.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const FieldDef &def = m_data.field(m_model->fieldAt(c));
        const int chars = DefaultColumnWidth::characters(def);
        const int width =
            std::max(chars * charWidth + extra, captionWidthBesideSortArrow(*header, def.label()));
        header->resizeSection(c, width);
    }
    // m_sortedField was just set to -1, so this clears the header's arrow.
    showSortMark();
}

void ResultsView::headerClicked(int column)
{
    const int field = m_model->fieldAt(column);
    if (field < 0 || !m_model->isSortableColumn(column)) {
        // The header flips its indicator on any click; put the real mark back.
        showSortMark();
        return;
    }
    // A click on the marked column flips its direction. Any other column sorts ascending, whatever
    // direction it had stored.
    const bool ascending =
        field == m_sortedField ? !m_sortAscending[static_cast<size_t>(field)] : true;
    sortByField(field, ascending);
}

void ResultsView::sortByField(int field, bool ascending)
{
    const int column = m_model->columnOfField(field);
    // A field that has no column or cannot be sorted leaves order, mark and row identifiers alone,
    // and sorted() is not sent.
    if (column < 0 || !m_model->isSortableColumn(column))
        return;
    const ScopedBusyCursor busy;
    m_model->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The mark and direction are stored before showSortMark reads them. The row identifiers are
    // rebuilt before sorted() so listeners see the new order.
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
    // No marked field, or a marked field without a column: -1 removes the arrow.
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
    // Fields of every model column, hidden ones included, in on-screen order. Sorted, the same
    // list gives the slots they may occupy.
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
    // Example: fields 0, 2 and 5 have columns and show in the order 5, 0, 2. The slots are 0, 2
    // and 5, so field 5 gets position 0, field 0 gets 2 and field 2 gets 5. Fields 1, 3 and 4 keep
    // their own indexes, so the positions still cover every field once.
    for (size_t k = 0; k < shownFields.size(); ++k)
        layout.columns[static_cast<size_t>(shownFields[k])].position = slots[k];
    return layout;
}

void ResultsView::applyColumnLayout(const ColumnLayout &layout)
{
    QHeaderView *header = m_grid->horizontalHeader();
    // Entries beyond the table's fields are ignored. Fields without an entry, and unset members of
    // an entry, keep their current state.
    const int count = std::min(m_data.fieldCount(), static_cast<int>(layout.columns.size()));
    int sorted = m_sortedField;
    for (int f = 0; f < count; ++f) {
        const ColumnLayout::Column &entry = layout.columns[static_cast<size_t>(f)];
        if (entry.ascending)
            m_sortAscending[static_cast<size_t>(f)] = *entry.ascending;
        // A true mark moves the mark to this field, and the last such entry wins. A false mark
        // clears the mark only when this field holds it. Example: m_sortedField 3 with field 3 set
        // to false gives -1.
        if (entry.sorted)
            sorted = *entry.sorted ? f : (sorted == f ? -1 : sorted);
        const int column = m_model->columnOfField(f);
        // A field with no column only contributes its direction and its mark.
        if (column < 0)
            continue;
        if (entry.width) {
            // A hidden column's width is remembered, so it takes effect when a layout shows the
            // column again.
            if (header->isSectionHidden(column))
                m_hiddenWidths[static_cast<size_t>(f)] = *entry.width;
            else
                header->resizeSection(column, *entry.width);
        }
        // Only a change of visibility is acted on: a stored "visible" equal to "is hidden" means
        // the two disagree.
        if (entry.visible && *entry.visible == header->isSectionHidden(column)) {
            if (*entry.visible) {
                header->setSectionHidden(column, false);
                if (m_hiddenWidths[static_cast<size_t>(f)] > 0)
                    header->resizeSection(column, m_hiddenWidths[static_cast<size_t>(f)]);
            } else {
                // The width is taken before hiding so the column can return at it.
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
    // A field past the layout's entries, or an entry without a position, sorts by its field index.
    const auto key = [&](int column) {
        const int f = m_model->fieldAt(column);
        return f < count && layout.columns[static_cast<size_t>(f)].position
                   ? *layout.columns[static_cast<size_t>(f)].position
                   : f;
    };
    // The stable sort keeps the present on-screen order among equal keys.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    // Positions before `target` already hold order[0..target-1], so each move starts at or after
    // `target` and never disturbs them.
    for (int target = 0; target < static_cast<int>(order.size()); ++target)
        header->moveSection(header->visualIndex(order[static_cast<size_t>(target)]), target);

    // The table's row order is not touched here; only the mark and its arrow change. showSortMark
    // also widens the marked column to its caption.
    m_sortedField = sorted;
    showSortMark();
}

bool ResultsView::applyLayoutFile(const QString &path, QString *error)
{
    ColumnLayout layout;
    // A file that cannot be read leaves the grid as it was.
    if (!ColumnLayout::readFile(path, m_data.fieldCount(), layout, error))
        return false;
    applyColumnLayout(layout);
    return true;
}

int ResultsView::cellMargin() const
{
    // Margin on each side of a cell's text: the style's focus-frame horizontal margin plus one
    // pixel.
    return m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1;
}

int ResultsView::contentWidth(int column) const
{
    const QHeaderView *header = m_grid->horizontalHeader();
    const QFontMetrics cells(m_grid->font());
    // Estimated widths: each ASCII character's own advance, and the advance of 'W' for every other
    // character. The scanner ranks rows by these, and only the kMeasuredTexts longest are measured
    // exactly.
    ColumnContentScanner::GlyphWidths glyphs;
    for (char16_t c = 0; c < glyphs.ascii.size(); ++c)
        glyphs.ascii[c] = cells.horizontalAdvance(QChar(c));
    glyphs.other = cells.horizontalAdvance(QChar(u'W'));
    const int field = m_model->fieldAt(column);
    int widest = 0;
    for (qsizetype row : ColumnContentScanner::longestRows(m_data, field, kMeasuredTexts, &glyphs))
        widest = std::max(widest, cells.horizontalAdvance(m_data.displayText(row, field)));
    // Same padding as the default widths in resetColumns, and never narrower than the caption
    // beside the sort arrow.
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
    // Columns out of range and hidden columns keep their width.
    if (column < 0 || column >= m_model->columnCount() || header->isSectionHidden(column))
        return;
    header->resizeSection(column, contentWidth(column));
}

} // namespace rowcrate

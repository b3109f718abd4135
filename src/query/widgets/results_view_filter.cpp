/*
 * Filters the grid's rows by text. setFilterText searches at once; filterAsTyped hands large
 * tables to a RowFilterScan on another thread and gets its completion back on the widget's thread
 * through a queued call tagged with a generation number. Both start from filterCandidates, which
 * reuses earlier results when the new text can only match fewer rows. Both end in applyFilter,
 * which installs the result as the table's row filter and records the text, fields and result as
 * the filter in force. Each start or stop raises m_filterGeneration, so a completion from an older
 * search is dropped.
 */
#include "query/widgets/results_view.h"

#include "query/data_set_table_model.h"
#include "query/row_filter.h"
#include "query/row_filter_scan.h"
#include "query/widgets/filter_bar.h"
#include "widgetkit/scoped_busy_cursor.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

namespace rowcrate
{

void ResultsView::resetFilter()
{
    stopFilterScan();
    m_filterText.clear();
    m_filterFields.clear();
    m_filterMatch = {};
    {
        // The bar's signals are blocked while its text is cleared, so the clearing sends nothing.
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
    // Nothing to do when the text is the one in force and the table's filter state agrees with it:
    // a filter for a non-empty text, none for an empty one.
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
    // An empty text, or a table under the threshold, is filtered at once on this thread.
    if (text.isEmpty() || m_data.storedRowCount() < m_backgroundFilterRows) {
        setFilterText(text);
        return;
    }
    const std::vector<int> fields = shownFields();
    std::vector<bool> candidates = filterCandidates(text, fields);
    const quint64 generation = ++m_filterGeneration;
    // The completion is posted to this object's thread with the generation it started under, so
    // filterScanFinished can tell a stale result.
    m_filterScan->start(m_data, fields, text, std::move(candidates), [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { filterScanFinished(generation); }, Qt::QueuedConnection);
    });
}

void ResultsView::stopFilterScan()
{
    // Raising the generation makes a completion that is already queued stale.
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
    // A dropped search's rows that were not yet ruled out are taken first; otherwise they are
    // discarded.
    if (m_filterScan->hasCandidates()) {
        m_filterScan->stop();
        const bool reuse = narrows(m_filterScan->text(), m_filterScan->fields());
        std::vector<bool> dropped = m_filterScan->takeCandidates();
        if (reuse)
            return dropped;
    }
    if (narrows(m_filterText, m_filterFields))
        return m_filterMatch;
    // Empty means every row is a candidate.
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
    // The header's widths, order and hidden columns are saved around the table change and restored
    // after it.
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
    // The current row stays current when the filter still shows it. Otherwise the first cell is
    // selected without taking the focus.
    const auto it = std::find(m_rowIds.begin(), m_rowIds.end(), currentId);
    if (currentId >= 0 && it != m_rowIds.end())
        gotoCell(currentField, it - m_rowIds.begin());
    else
        selectFirstCell(false);
    Q_EMIT filtered();
}

} // namespace rowcrate

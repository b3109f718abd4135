/*
 * Keeps the notes panel and the cell-content panel on the cell selected in the current results
 * view. syncNoteCell and showCurrentCellContent read that view's selection; hooksFor gives each
 * view callbacks that call them when its row or cell changes. attachResultsViewEvents installs the
 * hooks on every view and reconnects the sort and filter signals. Callbacks from a view that is
 * not current, or arriving while a package loads, do nothing.
 */
#include "query/widgets/query_window.h"

#include "query/widgets/cell_content_panel.h"
#include "query/widgets/notes_panel.h"
#include "widgetkit/page_control.h"

#include <QTableView>

namespace rowcrate
{

void QueryWindow::syncNoteCell()
{
    ResultsView *view = currentResultsView();
    if (!view) {
        // With no view, tab, row and field of -1 and false mark no cell.
        m_notes->setCurrentCell(-1, -1, -1, false);
        return;
    }
    const qint64 row = view->currentRowIdentifier();
    const int field = view->selectedColumn();
    // A cell counts only when both the row identifier and the column are at least 0.
    m_notes->setCurrentCell(m_results->indexOf(view), row, field, row >= 0 && field >= 0);
}

void QueryWindow::showCurrentCellContent()
{
    ResultsView *view = currentResultsView();
    if (view)
        showCellContent(view, view->selectedColumn(), view->grid()->currentIndex().row());
    else
        m_cellContent->clear();
}

void QueryWindow::showCellContent(ResultsView *view, int field, qsizetype row)
{
    // Neither a view in the background nor a view still being loaded may replace the panel's
    // content.
    if (m_packageLoading || view != currentResultsView())
        return;
    m_cellContent->showCell(view->memData(), row, field);
}

ResultsViewHooks QueryWindow::hooksFor(ResultsView *view)
{
    ResultsViewHooks hooks;
    hooks.afterRowChange = [this, view](qint64) {
        if (view == currentResultsView() && !m_packageLoading)
            syncNoteCell();
    };
    // Hints are looked up under the view's own tab, so a view never shows another's marks.
    const int tab = m_results->indexOf(view);
    hooks.cellHint = [this, tab](qint64 rowId, int field) {
        return m_notes->cellNotes().hint({tab, rowId, field});
    };
    hooks.cellSelected = [this, view](int field, qsizetype row) {
        if (view != currentResultsView() || m_packageLoading)
            return;
        syncNoteCell();
        showCellContent(view, field, row);
    };
    // A double click on any cell asks the image viewer to open its content, which it does only
    // when there is some.
    hooks.cellDoubleClicked = [this](int, qsizetype) { m_binaryViewer->openContentIfNotEmpty(); };
    return hooks;
}

void QueryWindow::attachResultsViewEvents()
{
    m_registry->attachResultsViewEvents([this](ResultsView *view, int) { return hooksFor(view); });
    settingsChanged();
    // A sort shows another row under the selected cell without moving the selection.
    for (int i = 0; i < m_results->count(); ++i) {
        ResultsView *view = DataDisplayController::resultsViewOfTab(m_results->widget(i));
        if (!view)
            continue;
        // Dropping the view's earlier connections first keeps repeated calls from adding duplicate
        // handlers.
        view->disconnect(this);
        const auto rowsMoved = [this, view] {
            if (view != currentResultsView())
                return;
            syncNoteCell();
            showCurrentCellContent();
        };
        connect(view, &ResultsView::sorted, this, rowsMoved);
        connect(view, &ResultsView::filtered, this, rowsMoved);
    }
}

void QueryWindow::toggleNotesFocus()
{
    ResultsView *view = currentResultsView();
    // With no view, the notes panel gets no grid to move focus to.
    m_notes->toggleFocus(view ? view->grid() : nullptr);
}

bool QueryWindow::notesChangedSinceLoad() const
{
    return m_notes->cellNotes().changedSinceMark();
}

} // namespace rowcrate

/*
 * Finds query windows and their data sets by 1-based tab and data-set numbers, and gathers from
 * one data set what package creation writes: table, notes, optional SQL, grid layout and the
 * window's cell notes on it. Every lookup goes through queryWindow, which yields nothing when the
 * tab widget is gone or the page holds no query window.
 */
#include "query/widgets/tab_data_sets.h"

#include "query/cell_notes.h"
#include "query/widgets/notes_panel.h"
#include "query/widgets/query_window.h"
#include "query/widgets/results_view.h"

#include <QTabWidget>

namespace rowcrate
{

QueryWindow *TabDataSets::queryWindow(int queryWindowId) const
{
    if (!m_tabs)
        return nullptr;
    // Tab numbers are 1-based; a number outside the tabs gets a null page.
    QWidget *page = m_tabs->widget(queryWindowId - 1);
    if (!page)
        return nullptr;
    // Only the page's first widget child counts: when it is not a query window, the result is
    // null.
    for (QObject *child : page->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child))
            return qobject_cast<QueryWindow *>(widget);
    }
    return nullptr;
}

std::optional<DataSetRef> TabDataSets::dataSet(int queryWindowId, int resultSetId) const
{
    const QueryWindow *window = queryWindow(queryWindowId);
    if (!window)
        return std::nullopt;
    return window->dataSet(resultSetId);
}

std::optional<PackageDataSetInput> TabDataSets::packageInput(int queryWindowId, int resultSetId,
                                                             bool includeSql) const
{
    const QueryWindow *window = queryWindow(queryWindowId);
    if (!window)
        return std::nullopt;
    const std::optional<DataSetRef> ref = window->dataSet(resultSetId);
    if (!ref || !ref->view)
        return std::nullopt;
    PackageDataSetInput input;
    input.table = ref->table;
    input.notes = ref->notes;
    // Without includeSql the SQL text is left empty.
    if (includeSql)
        input.sql = ref->view->sqlText();
    input.layoutIni = ref->view->columnLayout().toIni();
    // A window keys its cell notes by the data set's tab index, data-set number less one.
    if (const NotesPanel *notes = window->notesPanel()) {
        for (const CellNotes::Note &note : notes->cellNotes().notesOf(resultSetId - 1))
            input.cellNotes.push_back({note.key.rowId, note.key.field, note.text});
    }
    return input;
}

} // namespace rowcrate

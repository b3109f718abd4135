/*
 * Runs the editor's current statement against the window's table store and shows the result. While
 * it runs, the progress dialog's callback keeps events flowing and returns false on Cancel or
 * stopWork(). A failed query goes to the Messages tab, and afterwards all results views are hooked
 * up again.
 */
#include "query/widgets/query_window.h"

#include "core/message_service.h"
#include "packages/table_store.h"
#include "query/current_statement.h"
#include "query/widgets/query_progress_dialog.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/scoped_busy_cursor.h"

#include <QScopeGuard>

namespace rowcrate
{

QString QueryWindow::currentStatement() const
{
    int line = 0;
    int index = 0;
    m_sqlEditor->getCursorPosition(&line, &index);
    return CurrentStatement::fromLines(CurrentStatement::splitLines(m_sqlEditor->text()), line,
                                       m_sqlEditor->selectedText());
}

void QueryWindow::runQuery()
{
    const ScopedBusyCursor busy;
    // Without a loaded package only the busy cursor shows.
    if (m_packageLoaded)
        runLocalQuery();
}

void QueryWindow::runLocalQuery()
{
    if (!m_packageLoaded || !m_store)
        return;
    const QString statement = currentStatement();
    if (statement.isEmpty())
        return;
    // The previous local result is cleared before the new statement runs.
    m_registry->removeLocalSqlNavigatorEntry();
    m_registry->emptyLocalSqlResult();

    // While the query holds the event loop the window must stay: a close asked for meanwhile
    // stops the query and waits for workEnded().
    m_queryRunning = true;
    m_stopRequested = false;
    // The guard clears the flag and signals workEnded on every way out of the function.
    const auto finished = qScopeGuard([this] {
        m_queryRunning = false;
        Q_EMIT workEnded();
    });
    // One dialog is made on first use and reused for later queries.
    if (!m_queryProgress)
        m_queryProgress = new QueryProgressDialog(this);
    m_queryProgress->begin();
    MemoryTable result;
    const TableStore::Result opened = m_store->openQuery(statement, result, [this](qint64 rows) {
        // Returning false stops the query: either Cancel in the dialog or stopWork() does it.
        return m_queryProgress->advance(rows) && !m_stopRequested;
    });
    m_queryProgress->end();
    if (opened) {
        QString error;
        // A result that cannot be shown goes to an error box; a failed query goes to the Messages
        // tab instead.
        if (!m_registry->showLocalSqlResult(result, &error))
            m_services.messages->showErrorBox(error, {});
    } else {
        m_registry->showQueryError(opened.errorText);
        m_registry->hideLocalSqlResult();
    }
    // The local result tab may be new or gone, so captions, hooks, panels and actions are all
    // refreshed.
    m_registry->sizeNavigatorCaptions();
    attachResultsViewEvents();
    syncNoteCell();
    showCurrentCellContent();
    updateResultsActions();
}

} // namespace rowcrate

/*
 * Looks up a query window by its 1-based tab position on the tab control and passes the data-set
 * lookups on to that window. Each step gives back null or nullopt as soon as the tab control, the
 * tab page or the query window is missing.
 */
#include "widgetkit/tab_data_sets.h"

#include "widgetkit/query_window_base.h"

#include <QTabWidget>

namespace rowcrate
{

QueryWindowBase *TabDataSets::queryWindow(int queryWindowId) const
{
    if (!m_tabs)
        return nullptr;
    // Window numbers are 1-based, so window 1 is tab index 0. An index out of range, including 0
    // or below, gives a null page.
    QWidget *page = m_tabs->widget(queryWindowId - 1);
    if (!page)
        return nullptr;
    // Only the first widget child of the page is looked at. If that child is not a QueryWindowBase
    // the result is null, even when a later child is one.
    for (QObject *child : page->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child))
            return qobject_cast<QueryWindowBase *>(widget);
    }
    return nullptr;
}

const MemoryTable *TabDataSets::table(int queryWindowId, int resultSetId) const
{
    const QueryWindowBase *window = queryWindow(queryWindowId);
    return window ? window->dataSetTable(resultSetId) : nullptr;
}

std::optional<PackageDataSetInput> TabDataSets::packageInput(int queryWindowId, int resultSetId,
                                                             bool includeSql) const
{
    const QueryWindowBase *window = queryWindow(queryWindowId);
    if (!window)
        return std::nullopt;
    return window->packageInput(resultSetId, includeSql);
}

} // namespace rowcrate

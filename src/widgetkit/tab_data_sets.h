#pragma once

#include "core/package_data_set_input.h"

#include <QPointer>
#include <QTabWidget>

#include <optional>

namespace rowcrate
{

class QueryWindowBase;

/**
 * The data sets of the query windows on the main window's page control, as the wizards fetch
 * them: by query-window number (1-based tab position) and data-set number (1-based within the
 * window). A tab that is gone, or holds no query window, yields nothing.
 */
class TabDataSets
{
  public:
    explicit TabDataSets(QTabWidget *tabs) : m_tabs(tabs) {}

    /// The query window that is the first control of tab `queryWindowId`, or none.
    QueryWindowBase *queryWindow(int queryWindowId) const;
    /// The table of data set `resultSetId` of that window (`GetDataSet`), or none.
    const MemoryTable *table(int queryWindowId, int resultSetId) const;
    /// What package creation writes of that data set (QueryWindowBase::packageInput), or none.
    std::optional<PackageDataSetInput> packageInput(int queryWindowId, int resultSetId,
                                                    bool includeSql) const;

  private:
    QPointer<QTabWidget> m_tabs;
};

} // namespace rowcrate

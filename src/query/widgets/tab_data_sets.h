#pragma once

#include "packages/package_writer.h"
#include "query/widgets/data_display_controller.h"

#include <QPointer>

#include <optional>

#include <QTabWidget>

namespace rowcrate
{

class QueryWindow;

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
    QueryWindow *queryWindow(int queryWindowId) const;
    /// Data set `resultSetId` of that window (`GetDataSet`), or none.
    std::optional<DataSetRef> dataSet(int queryWindowId, int resultSetId) const;
    /// Everything package creation writes of a data set: its table as shown, its notes, its
    /// own SQL text (only with `includeSql`; NULL otherwise), its grid layout and the window's
    /// cell notes on it. The table is borrowed from the window.
    std::optional<PackageDataSetInput> packageInput(int queryWindowId, int resultSetId,
                                                    bool includeSql) const;

  private:
    QPointer<QTabWidget> m_tabs;
};

} // namespace rowcrate

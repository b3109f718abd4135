#pragma once

#include "core/package_data_set_input.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace rowcrate
{

/**
 * What the main window needs of a query window, the working area on one of its tabs. The main
 * window creates query windows through a QueryWindowFactory, places each on its own tab and
 * frees them all when it closes; "Close query window" frees one with its tab.
 */
class QueryWindowBase : public QWidget
{
    Q_OBJECT

  public:
    using QWidget::QWidget;

    /// Fills the window from a package; reports its own errors and never fails towards the
    /// caller. `password` is the archive password as bytes (empty for none).
    virtual void loadPackage(const QString &fileName, const QByteArray &password) = 0;
    /// True once a package load has finished, successfully or not.
    virtual bool isPackageLoaded() const = 0;
    /// Runs the SQL editor's current statement over the loaded package; nothing without one.
    virtual void runQuery() = 0;
    /// True when at least one tab holding a results view is visible.
    virtual bool hasVisibleDataSet() const = 0;
    /// The row count of each data set, in navigator order.
    virtual QList<qint64> dataSetRowCounts() const = 0;
    /// The table of data set `resultSetId` (1-based, navigator order) as shown; none when there
    /// is no such data set. The table stays the window's.
    virtual const MemoryTable *dataSetTable(int resultSetId) const
    {
        (void)resultSetId;
        return nullptr;
    }
    /// Everything package creation writes of data set `resultSetId`: its table as shown
    /// (borrowed from the window), its notes, its own SQL text (only with `includeSql`; NULL
    /// otherwise), its grid layout and the window's cell notes on it. None when there is no such
    /// data set.
    virtual std::optional<PackageDataSetInput> packageInput(int resultSetId, bool includeSql) const
    {
        (void)resultSetId;
        (void)includeSql;
        return std::nullopt;
    }
    /// Moves the keyboard focus between the current grid and the cell-notes editor.
    virtual void toggleNotesFocus() = 0;
    /// The SQL editor control (the search window attaches to it).
    virtual QWidget *sqlEditor() const = 0;
    /// Gives the SQL editor the keyboard focus.
    virtual void focusSqlEditor() = 0;
    /// True when cell notes were typed, changed or removed since the package was loaded:
    /// they live only in the window, so closing it asks first.
    virtual bool notesChangedSinceLoad() const { return false; }
    /// The options may have changed: read again what the window takes from the settings.
    virtual void settingsChanged() {}
    /// True while the window runs work that holds the event loop (a local query): the window
    /// must not be freed before workEnded().
    virtual bool isBusy() const { return false; }
    /// Asks the running work to stop as soon as it can; workEnded() follows.
    virtual void stopWork() {}

    /// Reads a script file into the SQL editor and remembers its name.
    virtual void loadScript(const QString &fileName) = 0;
    /// Saves the editor under the remembered name, or asks for one as saveScriptAs() does.
    virtual void saveScript() = 0;
    /// Asks for a file name and saves the editor there; on success posts a ScriptSavedEvent
    /// to its top-level window.
    virtual void saveScriptAs() = 0;

  Q_SIGNALS:
    /// The work isBusy() told of is over; the window may go.
    void workEnded();
};

} // namespace rowcrate

#pragma once

#include "core/data_set_candidate.h"

#include <QList>

class QTabWidget;
class QWidget;

namespace rowcrate
{

class QueryWindowBase;

/**
 * The main window's commands whose work lives in other windows: the options, update,
 * search, package-creation and SQLite-export dialogs and the help viewer. The main window
 * decides when a command applies (for instance, search needs an active query window) and then
 * calls the matching function. Every function does nothing here; the program's start-up
 * installs ViewerCommands, which opens the real windows.
 */
class MainWindowCommands
{
  public:
    virtual ~MainWindowCommands() = default;

    virtual void showOptions(QWidget *mainWindow) { (void)mainWindow; }
    virtual void checkForUpdates(QWidget *mainWindow) { (void)mainWindow; }
    virtual void showHelpContents(QWidget *mainWindow) { (void)mainWindow; }
    /// Opens the search window on the query window's SQL editor.
    virtual void searchReplace(QueryWindowBase &window) { (void)window; }
    /// F3: repeats the last search when the window's SQL editor is the search window's.
    virtual void repeatLastSearch(QueryWindowBase &window) { (void)window; }
    /// The package wizard over the offered data sets; it fetches them through `tabs`.
    virtual void createPackage(const QList<DataSetCandidate> &candidates, QTabWidget *tabs)
    {
        (void)candidates;
        (void)tabs;
    }
    /// The SQLite export over the offered data sets; it fetches them through `tabs`.
    virtual void exportToDatabase(const QList<DataSetCandidate> &candidates, QTabWidget *tabs)
    {
        (void)candidates;
        (void)tabs;
    }
};

} // namespace rowcrate

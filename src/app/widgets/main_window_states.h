#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QTabWidget;
class QWidget;

namespace rowcrate
{

class QueryWindowBase;

/**
 * Keeps the main window's commands and title in step with the query windows that exist:
 * - "Save SQL script", "Save SQL script as..." and "Search/replace" need an active query window;
 * - "Run query" needs one too, and a package opened during this run;
 * - "Create Rowcrate package" and "Export to SQLite database" are on while some window holds a
 *   data set, whichever window it is and whatever ran last;
 * - the title names the active window's package file, and each package tab's tooltip its path.
 *
 * update() recomputes everything; the active tab changing and a tab's page going away call it
 * by themselves, the main window calls it after anything else that may add or drop data sets.
 */
class MainWindowStates : public QObject
{
    Q_OBJECT

  public:
    struct Commands {
        QAction *saveScript = nullptr;
        QAction *saveScriptAs = nullptr;
        QAction *searchReplace = nullptr;
        QAction *runQuery = nullptr;
        QAction *createPackage = nullptr;
        QAction *exportToDatabase = nullptr;
    };
    using WindowAt = std::function<QueryWindowBase *(int index)>;

    MainWindowStates(QWidget *mainWindow, QTabWidget *pages, Commands commands, WindowAt windowAt);

    /// "Rowcrate Viewer", followed by the package's file name when there is one.
    static QString title(const QString &packageFile);
    /// The package file a tab was opened for; empty for script windows.
    static QString packageFileOf(const QTabWidget &pages, int index);
    /// A query-window tab was added at `index`, for a package file (its path becomes the tab's
    /// tooltip) or for none; its window's end of work and its page's end are followed.
    void tabAdded(int index, const QString &packageFile);

    /// A package opened: "Run query" may come on from now on.
    void packageOpened();
    void update();

  private:
    QWidget *m_mainWindow = nullptr;
    QTabWidget *m_pages = nullptr;
    Commands m_commands;
    WindowAt m_windowAt;
    bool m_packageOpened = false;
};

} // namespace rowcrate

#pragma once

#include "app/widgets/main_window_services.h"
#include "app/widgets/package_host.h"
#include "core/data_set_candidate.h"
#include "core/recent_file_list.h"

#include <QIcon>
#include <QMainWindow>

class QAction;
class QMenu;
class QTimer;
class QToolBar;

namespace rowcrate
{

class QueryWindowBase;
class MainWindowStates;
class QueryWindowCloser;

/**
 * The program's frame (`frmMain`): menus, the toolbar, the page control `pgcMain` with one
 * query window per tab, the status bar, every command of the program as a QAction named after
 * the command, the recent-packages and recent-scripts lists, the start-up timer and the two
 * private events (ToggleNotesFocusEvent, ScriptSavedEvent).
 *
 * Its placement, the sizes of the hidden connections panel and both recent lists are restored
 * from the settings store when it is created and written back (and flushed) when it closes.
 * On first show it adjusts its fonts, enables the output commands and starts `timerMain`, whose
 * single shot maximises the window on a first run and runs "Load Rowcrate package".
 *
 * Keys are seen before the focused control: F5 runs "Run query" even while the command is
 * disabled, F3 repeats the last search. Package files (".rcb", local files only) dropped
 * anywhere on the window are opened one after the other once the drop has ended; other drops
 * are left to the control under the mouse. Recent-list choices are deferred by 100 ms timers so
 * the menu closes and the entry is removed before the file is opened.
 */
class MainWindow : public QMainWindow, public PackageHost
{
    Q_OBJECT

  public:
    static constexpr int kRecentDelayMs = 100;
    static constexpr int kQueryTabHeight = 28;

    explicit MainWindow(const MainWindowServices &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    /// Checks, tests and opens a package through the installed opener.
    void openPackage(const QString &fileName);
    void setPackageOpener(PackageOpener *opener) { m_services.packageOpener = opener; }
    void setCommands(MainWindowCommands *commands);
    /// Packages named on the command line: the start-up timer opens them, one after the other,
    /// instead of asking for one.
    void setStartupFiles(const QStringList &files) { m_startupFiles = files; }
    OptionValues *options() const { return m_services.options; }

    // PackageHost
    /// A new tab "Query window %d" (with a file name: "Query window %d (package)" and the
    /// package loaded) made active, its SQL editor focused. None without a factory.
    QueryWindowBase *newQueryWindow(const QString &fileName, const QByteArray &password) override;
    QTabWidget *queryWindowTabs() const override { return m_pages; }
    void packageOpened(const QString &fileName) override;

    /// The query window on the active tab, or none.
    QueryWindowBase *activeQueryWindow() const;
    /// The query window on tab `index`, or none.
    QueryWindowBase *queryWindowAt(int index) const;
    /// Frees every tab with its query window, from the last to the first.
    void closeAllQueryWindows();
    /// "Close query window" on tab `index`: asks about changed cell notes, then frees the tab
    /// with its window; true when it is gone.
    bool closeQueryWindow(int index);

    /// Loads a script into the active query window (a new one when there is none) and puts it
    /// at the front of the recent scripts; a missing file is reported and changes nothing.
    void loadScriptFile(const QString &fileName);

    /// Every data set of every query window, for package creation and the SQLite export.
    QList<DataSetCandidate> dataSetCandidates() const;

    RecentFileList &recentPackages() { return m_recentPackages; }
    RecentFileList &recentScripts() { return m_recentScripts; }

    /// Runs "Run query" whatever the command's enabled state (the F5 key).
    void runQuery();

  protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    QAction *makeAction(const char *name, const QString &caption, const QIcon &icon = {});
    void createActions();
    void createMenus();
    void createToolBar();
    void createCentralArea();
    void createStatusBar();
    void createQueryWindowCloser();
    void connectActions();
    void rebuildRecentMenus(QMenu *submenu, QMenu *popup, RecentFileList &list, bool isPackage);
    void chooseRecentPackage(const QString &fileName);
    void chooseRecentScript(const QString &fileName);
    void onStartupTimer();
    void loadPackageCommand();
    void loadScriptCommand();
    void sendSupportRequest();
    bool handleDragEvent(QEvent *event);
    void restoreStoredState();
    void saveStoredState();

    MainWindowServices m_services;
    RecentFileList m_recentPackages;
    RecentFileList m_recentScripts;
    QString m_pendingPackage;
    QString m_pendingScript;
    QStringList m_startupFiles;
    bool m_shownOnce = false;
    QIcon m_tabIcons[2];

    QTabWidget *m_pages = nullptr;
    QWidget *m_leftPanel = nullptr;
    QWidget *m_connectionDetails = nullptr;
    QWidget *m_leftSplitter = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_recentPackagesMenu = nullptr;
    QMenu *m_recentScriptsMenu = nullptr;
    QMenu *m_recentPackagesPopup = nullptr;
    QMenu *m_recentScriptsPopup = nullptr;
    QTimer *m_startupTimer = nullptr;
    QTimer *m_recentPackageTimer = nullptr;
    QTimer *m_recentScriptTimer = nullptr;
    QueryWindowCloser *m_closer = nullptr;
    MainWindowStates *m_states = nullptr;

    QAction *actLoadPackage = nullptr;
    QAction *actLoadSQLScript = nullptr;
    QAction *actSaveSQLScript = nullptr;
    QAction *actSaveSQLScriptAs = nullptr;
    QAction *actOptions = nullptr;
    QAction *actExit = nullptr;
    QAction *actNewConnection = nullptr;
    QAction *actNewQueryWindow = nullptr;
    QAction *actRunQuery = nullptr;
    QAction *actCreateResultsSetPackage = nullptr;
    QAction *actExportToDB = nullptr;
    QAction *actSearchReplace = nullptr;
    QAction *actHelpContents = nullptr;
    QAction *actCheckForUpdates = nullptr;
    QAction *actAbout = nullptr;
    QAction *miSupportRequest = nullptr;
};

} // namespace rowcrate

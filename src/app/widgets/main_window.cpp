/*
 * Builds the main window in a fixed order: actions first, then menus, toolbar, central area and
 * status bar, the connections, the query window closer, and the states helper given the output
 * commands. Three single-shot timers defer start-up and the recent-list choices. The recent menus
 * are built now and rebuilt whenever a list changes. The window filters the application's events
 * for its whole life and, on its first show, starts the start-up timer. That timer's handler
 * maximises the window on a first run, then opens command-line packages or asks for one.
 */
#include "app/widgets/main_window.h"

#include "app/first_start_geometry.h"
#include "app/widgets/main_window_states.h"
#include "app/widgets/query_window_closer.h"
#include "core/help_topics.h"
#include "core/message_service.h"
#include "core/settings_store.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/apply_font_fix.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

namespace rowcrate
{

namespace
{

// Passed to the message service on the first show.
const QDate kReleaseDate(2013, 5, 21);

using Picture = AppIcons::Picture;

QTimer *makeTimer(QObject *parent, const char *name)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setSingleShot(true);
    // Every timer made here uses the recent-choice delay, the start-up timer included.
    timer->setInterval(MainWindow::kRecentDelayMs);
    return timer;
}

} // namespace

MainWindow::MainWindow(const MainWindowServices &services, QWidget *parent)
    : QMainWindow(parent), m_services(services)
{
    Q_ASSERT(m_services.settings && m_services.messages && m_services.shell);
    setObjectName(QStringLiteral("frmMain"));
    HelpTopics::setContext(this, HelpTopics::kMainWindow);
    setMinimumSize(480, 300);
    resize(673, 524);
    setWindowIcon(AppIcons::icon(Picture::PackageWindow));
    m_tabIcons[0] = AppIcons::icon(Picture::QueryWindow);
    m_tabIcons[1] = AppIcons::icon(Picture::PackageWindow);

    createActions();
    createMenus();
    createToolBar();
    createCentralArea();
    createStatusBar();
    connectActions();
    createQueryWindowCloser();
    m_states = new MainWindowStates(this, m_pages,
                                    {actSaveSQLScript, actSaveSQLScriptAs, actSearchReplace,
                                     actRunQuery, actCreateResultsSetPackage, actExportToDB},
                                    [this](int index) { return queryWindowAt(index); });

    m_startupTimer = makeTimer(this, "timerMain");
    m_recentPackageTimer = makeTimer(this, "timerMRUDataFiles");
    m_recentScriptTimer = makeTimer(this, "timerMRUSQLScripts");
    connect(m_startupTimer, &QTimer::timeout, this, &MainWindow::onStartupTimer);
    connect(m_recentPackageTimer, &QTimer::timeout, this, [this] {
        m_recentPackageTimer->stop();
        openPackage(m_pendingPackage);
    });
    connect(m_recentScriptTimer, &QTimer::timeout, this, [this] {
        m_recentScriptTimer->stop();
        loadScriptFile(m_pendingScript);
    });

    connect(&m_recentPackages, &RecentFileList::changed, this, [this] {
        rebuildRecentMenus(m_recentPackagesMenu, m_recentPackagesPopup, m_recentPackages, true);
    });
    connect(&m_recentScripts, &RecentFileList::changed, this, [this] {
        rebuildRecentMenus(m_recentScriptsMenu, m_recentScriptsPopup, m_recentScripts, false);
    });
    // Fills both menus now; later changes arrive through the changed signals above.
    rebuildRecentMenus(m_recentPackagesMenu, m_recentPackagesPopup, m_recentPackages, true);
    rebuildRecentMenus(m_recentScriptsMenu, m_recentScriptsPopup, m_recentScripts, false);

    restoreStoredState();
    setAcceptDrops(true);
    // Removed again in the destructor, so the filter never outlives the window.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
}

void MainWindow::onStartupTimer()
{
    m_startupTimer->stop();
    // A missing settings file counts as a first run: pending events are processed, the window is
    // placed within its screen's available area, then maximised.
    if (!QFileInfo::exists(m_services.settings->fileName())) {
        QCoreApplication::processEvents();
        if (const QScreen *shown = screen())
            setGeometry(FirstStartGeometry::within(shown->availableGeometry()));
        showMaximized();
    }
    if (m_startupFiles.isEmpty()) {
        actLoadPackage->trigger();
        return;
    }
    // std::exchange empties the list first, so each file is opened only once even if the timer
    // fires again.
    for (const QString &file : std::exchange(m_startupFiles, {}))
        openPackage(file);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show event does the setup; later show events skip it.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_services.messages->setReleaseDate(kReleaseDate);
    applyFontFix(this);
    m_leftPanel->hide();
    m_leftSplitter->hide();
    actNewConnection->setVisible(false);
    actNewQueryWindow->setVisible(false);
    m_states->update();
    m_startupTimer->start();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A query holding the event loop is stopped first; the close comes again once it has ended.
    if (m_closer->deferWhileBusy([this] { close(); })) {
        event->ignore();
        return;
    }
    // Without confirmation nothing is closed and the window stays open.
    if (!m_closer->confirmCloseAll()) {
        event->ignore();
        return;
    }
    closeAllQueryWindows();
    saveStoredState();
    event->accept();
}

} // namespace rowcrate

/*
 * Builds the main window's frame: the named actions, the File, Database and Help menus, a fixed
 * toolbar whose two load buttons drop down recent-file popups, a central area of two rules above a
 * row holding the hidden connections panel and the page control of query windows, and a two-panel
 * status bar. restoreStoredState and saveStoredState read and write the window placement, the
 * hidden panel's sizes and both recent-file lists under the "frmMain" settings section. The create
 * functions fill the members the rest of MainWindow uses: createActions must run before the menus
 * and toolbar that insert its actions, and createCentralArea before restoreStoredState, which
 * resizes the panels it makes.
 */
#include "app/widgets/main_window.h"

#include "core/settings_store.h"
#include "core/window_placement.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/page_control.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rowcrate
{

namespace
{

// The section and keys under which the placement, both recent lists and the two panel sizes are
// stored; each recent list and size key is a backslash-separated path inside the "frmMain"
// section.
const QString kFormSection = QStringLiteral("frmMain");
const QString kPackagesSection = QStringLiteral("frmMain\\TfrmMain.mruPackages");
const QString kScriptsSection = QStringLiteral("frmMain\\TfrmMain.mruSQLScripts");
const QString kLeftWidthKey = QStringLiteral("frmMain\\pnlLeft_Width");
const QString kDetailsHeightKey = QStringLiteral("frmMain\\pnlConnectionDetails_Height");
// Panel sizes used both when the hidden panel is built and when the settings hold no stored value.
constexpr int kDefaultLeftWidth = 200;
constexpr int kDefaultDetailsHeight = 150;

using Picture = AppIcons::Picture;

// A sunken horizontal line two pixels high; createCentralArea stacks two of them above the tab
// row.
QFrame *makeRule(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setFixedHeight(2);
    return rule;
}

} // namespace

// Parents the action to the main window, so Qt deletes it with the window, and uses the caption as
// status tip and tooltip unless the caller clears them afterwards.
QAction *MainWindow::makeAction(const char *name, const QString &caption, const QIcon &icon)
{
    auto *action = new QAction(icon, caption, this);
    action->setObjectName(QLatin1String(name));
    action->setStatusTip(caption);
    action->setToolTip(caption);
    return action;
}

void MainWindow::createActions()
{
    actLoadPackage = makeAction("actLoadPackage", tr("Load Rowcrate package"),
                                AppIcons::icon(Picture::LoadPackage));
    actLoadSQLScript =
        makeAction("actLoadSQLScript", tr("Load SQL script"), AppIcons::icon(Picture::LoadScript));
    actSaveSQLScript =
        makeAction("actSaveSQLScript", tr("Save SQL script"), AppIcons::icon(Picture::SaveScript));
    actSaveSQLScriptAs = makeAction("actSaveSQLScriptAs", tr("Save SQL script as..."));
    actOptions = makeAction("actOptions", tr("Options"));
    // Options and the support request show no status text or tooltip on hover, unlike every other
    // action.
    actOptions->setStatusTip({});
    actOptions->setToolTip({});
    actExit = makeAction("actExit", tr("Exit"));
    actNewConnection = makeAction("actNewConnection", tr("New connection"));
    actNewQueryWindow = makeAction("actNewQueryWindow", tr("New query window"));
    actRunQuery = makeAction("actRunQuery", tr("Run query"), AppIcons::icon(Picture::RunQuery));
    // F5 runs the query; it stays disabled until MainWindowStates finds an active query window and
    // an opened package.
    actRunQuery->setShortcut(QKeySequence(Qt::Key_F5));
    actCreateResultsSetPackage =
        makeAction("actCreateResultsSetPackage", tr("Create Rowcrate package"),
                   AppIcons::icon(Picture::CreatePackage));
    actExportToDB = makeAction("actExportToDB", tr("Export to SQLite database"),
                               AppIcons::icon(Picture::ExportToDatabase));
    actSearchReplace = makeAction("actSearchReplace", tr("Search/replace"),
                                  AppIcons::icon(Picture::SearchReplace));
    // Ctrl+F opens search; MainWindowStates enables it only while the current tab holds a query
    // window.
    actSearchReplace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    actHelpContents = makeAction("actHelpContents", tr("Contents"));
    actCheckForUpdates = makeAction("actCheckForUpdates", tr("Check for updates"));
    actAbout = makeAction("actAbout", tr("About"));
    miSupportRequest = makeAction("miSupportRequest", tr("Send a support request"));
    miSupportRequest->setStatusTip({});
    miSupportRequest->setToolTip({});

    // Until a package has been opened there is nothing to save or run; the output commands
    // come on when the window is first shown.
    for (QAction *action : {actSaveSQLScript, actSaveSQLScriptAs, actRunQuery,
                            actCreateResultsSetPackage, actExportToDB})
        action->setEnabled(false);
    // Not offered by this viewer.
    actNewConnection->setVisible(false);
    actNewQueryWindow->setVisible(false);
}

void MainWindow::createMenus()
{
    // The two recent-file submenus start empty; rebuildRecentMenus fills each with one entry per
    // file and disables it while its list is empty.
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(actLoadSQLScript);
    m_recentScriptsMenu = file->addMenu(tr("Recently used SQL scripts"));
    m_recentScriptsMenu->setObjectName(QStringLiteral("miRecentScripts"));
    file->addSeparator();
    file->addAction(actSaveSQLScript);
    file->addAction(actSaveSQLScriptAs);
    file->addSeparator();
    file->addAction(actLoadPackage);
    m_recentPackagesMenu = file->addMenu(tr("Recently used packages"));
    m_recentPackagesMenu->setObjectName(QStringLiteral("Recentdatafiles1"));
    file->addSeparator();
    file->addAction(actOptions);
    file->addSeparator();
    file->addAction(actExit);

    // The two hidden actions are still added; Qt leaves invisible actions out of the menu, so only
    // the three visible commands show.
    QMenu *database = menuBar()->addMenu(tr("&Database"));
    database->setObjectName(QStringLiteral("mnuDatabase"));
    database->addAction(actNewConnection);
    database->addAction(actNewQueryWindow);
    database->addAction(actRunQuery);
    database->addAction(actCreateResultsSetPackage);
    database->addAction(actExportToDB);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(actHelpContents);
    help->addSeparator();
    help->addAction(actCheckForUpdates);
    help->addAction(miSupportRequest);
    help->addSeparator();
    help->addAction(actAbout);
}

void MainWindow::createToolBar()
{
    // The toolbar cannot be dragged, floated or hidden: its toggle action is hidden and the window
    // offers no context menu, which would otherwise list the toolbar.
    m_toolBar = addToolBar(tr("Main"));
    m_toolBar->setObjectName(QStringLiteral("tbMain"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(20, 20));
    m_toolBar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    // The drop-down menus of the two load buttons, filled by rebuildRecentMenus alongside the File
    // submenus, with the full path as caption.
    m_recentScriptsPopup = new QMenu(this);
    m_recentScriptsPopup->setObjectName(QStringLiteral("popupMRUScripts"));
    m_recentPackagesPopup = new QMenu(this);
    m_recentPackagesPopup->setObjectName(QStringLiteral("popupMRUPackages"));

    // widgetForAction gives the QToolButton the toolbar made for the action; MenuButtonPopup keeps
    // a click on the button running the action while its arrow opens the recent list.
    auto addDropDown = [this](QAction *action, QMenu *menu, const char *name) {
        m_toolBar->addAction(action);
        auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action));
        button->setObjectName(QLatin1String(name));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    };
    // These buttons show the action's caption beside its icon instead of the icon alone.
    auto addWithCaption = [this](QAction *action) {
        m_toolBar->addAction(action);
        qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action))
            ->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    };

    addDropDown(actLoadSQLScript, m_recentScriptsPopup, "btnLoadSQLScript");
    m_toolBar->addAction(actSaveSQLScript);
    m_toolBar->addSeparator();
    addDropDown(actLoadPackage, m_recentPackagesPopup, "btnLoadPackage");
    m_toolBar->addSeparator();
    addWithCaption(actRunQuery);
    m_toolBar->addSeparator();
    m_toolBar->addAction(actSearchReplace);
    m_toolBar->addSeparator();
    addWithCaption(actCreateResultsSetPackage);
    addWithCaption(actExportToDB);
}

// Stretch 1 on the row lets it take all height below the two rules.
void MainWindow::createCentralArea()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(makeRule(central));
    layout->addWidget(makeRule(central));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    layout->addLayout(row, 1);

    // The connections panel has no use in this viewer; it stays hidden but keeps its sizes.
    m_leftPanel = new QWidget(central);
    m_leftPanel->setObjectName(QStringLiteral("pnlLeft"));
    auto *leftLayout = new QVBoxLayout(m_leftPanel);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *connections = new QTreeWidget(m_leftPanel);
    connections->setObjectName(QStringLiteral("tvConnections"));
    connections->setHeaderHidden(true);
    leftLayout->addWidget(connections, 1);
    m_connectionDetails = new QWidget(m_leftPanel);
    m_connectionDetails->setObjectName(QStringLiteral("pnlConnectionDetails"));
    auto *detailsLayout = new QVBoxLayout(m_connectionDetails);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    auto *details = new QTreeWidget(m_connectionDetails);
    details->setObjectName(QStringLiteral("lvConnectionDetails"));
    details->setRootIsDecorated(false);
    details->setHeaderHidden(true);
    detailsLayout->addWidget(details);
    leftLayout->addWidget(m_connectionDetails);
    m_leftSplitter = new QFrame(central);
    m_leftSplitter->setObjectName(QStringLiteral("splLeft"));
    static_cast<QFrame *>(m_leftSplitter)->setFrameShape(QFrame::VLine);
    m_leftPanel->hide();
    m_leftSplitter->hide();
    // Hidden widgets keep these default sizes until restoreStoredState replaces them with stored
    // ones; saveStoredState writes whatever width and height they then have.
    m_leftPanel->resize(kDefaultLeftWidth, m_leftPanel->height());
    m_connectionDetails->resize(m_connectionDetails->width(), kDefaultDetailsHeight);
    row->addWidget(m_leftPanel);
    row->addWidget(m_leftSplitter);

    // Stretch 1 makes the page control fill the row, since the panel and splitter beside it are
    // hidden.
    m_pages = new PageControl(kQueryTabHeight, central);
    m_pages->setObjectName(QStringLiteral("pgcMain"));
    m_pages->setIconSize(QSize(16, 16));
    m_pages->setDocumentMode(false);
    row->addWidget(m_pages, 1);

    setCentralWidget(central);
}

void MainWindow::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // Two empty sunken panels, 140 and 50 pixels wide; no pointer to them is kept.
    for (int width : {140, 50}) {
        auto *panel = new QLabel(bar);
        panel->setFixedWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
    }
}

void MainWindow::restoreStoredState()
{
    const SettingsStore &store = *m_services.settings;
    if (const std::optional<WindowPlacement> placement =
            WindowPlacement::read(store, kFormSection)) {
        // The stored normal rectangle at the window's current vertical logical DPI, the value
        // saveStoredState records as pixelsPerInch. For a rectangle centred on a monitor since
        // removed, only its size is applied.
        const QRect rect = placement->normalRectAt(logicalDpiY());
        // A placement on a screen that is gone keeps its size but not its position.
        if (QGuiApplication::screenAt(rect.center()))
            setGeometry(rect);
        else
            resize(rect.size());
        // Maximized is added after the geometry is set, so un-maximizing returns to the restored
        // rectangle; a stored Minimized state is not applied.
        if (placement->showState == WindowPlacement::ShowState::Maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    // Missing keys fall back to the defaults, 200 wide and 150 high.
    m_leftPanel->resize(store.readInteger(kLeftWidthKey, kDefaultLeftWidth), m_leftPanel->height());
    m_connectionDetails->resize(m_connectionDetails->width(),
                                store.readInteger(kDetailsHeightKey, kDefaultDetailsHeight));
    m_recentPackages.load(store, kPackagesSection);
    m_recentScripts.load(store, kScriptsSection);
}

void MainWindow::saveStoredState()
{
    SettingsStore &store = *m_services.settings;
    WindowPlacement placement;
    // A maximized window's normalGeometry still holds the rectangle it restores to; when that is
    // not valid the current geometry is stored instead.
    placement.normalRect = normalGeometry().isValid() ? normalGeometry() : geometry();
    // A normal window leaves showState as WindowPlacement constructs it.
    if (isMaximized())
        placement.showState = WindowPlacement::ShowState::Maximized;
    else if (isMinimized())
        placement.showState = WindowPlacement::ShowState::Minimized;
    // Stored with the rectangle so restoreStoredState can ask for it at the DPI then in use.
    placement.pixelsPerInch = logicalDpiY();
    placement.write(store, kFormSection);
    store.writeInteger(kLeftWidthKey, m_leftPanel->width());
    store.writeInteger(kDetailsHeightKey, m_connectionDetails->height());
    m_recentPackages.save(store, kPackagesSection);
    m_recentScripts.save(store, kScriptsSection);
    // Comes after every write, so the flush covers all the values above.
    store.flush();
}

} // namespace rowcrate

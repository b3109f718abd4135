#include "app/widgets/main_window.h"

#include "app/first_start_geometry.h"
#include "app/widgets/file_prompter.h"
#include "app/widgets/main_window_commands.h"
#include "app/widgets/main_window_states.h"
#include "app/widgets/package_opener.h"
#include "app/widgets/query_window_closer.h"
#include "core/help_topics.h"
#include "core/message_service.h"
#include "core/message_texts.h"
#include "core/settings_store.h"
#include "core/shell_helpers.h"
#include "core/window_placement.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/page_control.h"
#include "widgetkit/query_window_base.h"
#include "widgetkit/query_window_factory.h"
#include "widgetkit/script_saved_event.h"
#include "widgetkit/toggle_notes_focus_event.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace rowcrate
{

namespace
{

const QString kFormSection = QStringLiteral("frmMain");
const QString kPackagesSection = QStringLiteral("frmMain\\TfrmMain.mruPackages");
const QString kScriptsSection = QStringLiteral("frmMain\\TfrmMain.mruSQLScripts");
const QString kLeftWidthKey = QStringLiteral("frmMain\\pnlLeft_Width");
const QString kDetailsHeightKey = QStringLiteral("frmMain\\pnlConnectionDetails_Height");
constexpr int kDefaultLeftWidth = 200;
constexpr int kDefaultDetailsHeight = 150;
constexpr int kTabInnerMargin = 2;
const QDate kReleaseDate(2013, 5, 21);

using Picture = AppIcons::Picture;

QTimer *makeTimer(QObject *parent, const char *name)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setSingleShot(true);
    timer->setInterval(MainWindow::kRecentDelayMs);
    return timer;
}

QFrame *makeRule(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setFixedHeight(2);
    return rule;
}

/// The local package files among dragged data, in their order.
QStringList packageFiles(const QMimeData *data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl &url : data->urls()) {
        const QString file = url.toLocalFile();
        if (url.isLocalFile() && file.endsWith(QLatin1String(".rcb"), Qt::CaseInsensitive))
            files.append(file);
    }
    return files;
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
    rebuildRecentMenus(m_recentPackagesMenu, m_recentPackagesPopup, m_recentPackages, true);
    rebuildRecentMenus(m_recentScriptsMenu, m_recentScriptsPopup, m_recentScripts, false);

    restoreStoredState();
    setAcceptDrops(true);
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
}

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
    actOptions->setStatusTip({});
    actOptions->setToolTip({});
    actExit = makeAction("actExit", tr("Exit"));
    actNewConnection = makeAction("actNewConnection", tr("New connection"));
    actNewQueryWindow = makeAction("actNewQueryWindow", tr("New query window"));
    actRunQuery = makeAction("actRunQuery", tr("Run query"), AppIcons::icon(Picture::RunQuery));
    actRunQuery->setShortcut(QKeySequence(Qt::Key_F5));
    actCreateResultsSetPackage =
        makeAction("actCreateResultsSetPackage", tr("Create Rowcrate package"),
                   AppIcons::icon(Picture::CreatePackage));
    actExportToDB = makeAction("actExportToDB", tr("Export to SQLite database"),
                               AppIcons::icon(Picture::ExportToDatabase));
    actSearchReplace = makeAction("actSearchReplace", tr("Search/replace"),
                                  AppIcons::icon(Picture::SearchReplace));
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
    m_toolBar = addToolBar(tr("Main"));
    m_toolBar->setObjectName(QStringLiteral("tbMain"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(20, 20));
    m_toolBar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    m_recentScriptsPopup = new QMenu(this);
    m_recentScriptsPopup->setObjectName(QStringLiteral("popupMRUScripts"));
    m_recentPackagesPopup = new QMenu(this);
    m_recentPackagesPopup->setObjectName(QStringLiteral("popupMRUPackages"));

    auto addDropDown = [this](QAction *action, QMenu *menu, const char *name) {
        m_toolBar->addAction(action);
        auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action));
        button->setObjectName(QLatin1String(name));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    };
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
    m_leftPanel->resize(kDefaultLeftWidth, m_leftPanel->height());
    m_connectionDetails->resize(m_connectionDetails->width(), kDefaultDetailsHeight);
    row->addWidget(m_leftPanel);
    row->addWidget(m_leftSplitter);

    m_pages = new PageControl(kQueryTabHeight, central);
    m_pages->setObjectName(QStringLiteral("pgcMain"));
    m_pages->setIconSize(QSize(16, 16));
    m_pages->setDocumentMode(false);
    row->addWidget(m_pages, 1);

    setCentralWidget(central);
}

void MainWindow::createQueryWindowCloser()
{
    m_closer = new QueryWindowCloser(
        m_pages, [this](int index) { return queryWindowAt(index); }, this);
    m_closer->setQuestions(m_services.questions);
    m_closer->setCommands(m_services.commands);
    addAction(m_closer->closeAction());
}

void MainWindow::setCommands(MainWindowCommands *commands)
{
    m_services.commands = commands;
    m_closer->setCommands(commands);
}

bool MainWindow::closeQueryWindow(int index)
{
    return m_closer->closeAt(index);
}

void MainWindow::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    for (int width : {140, 50}) {
        auto *panel = new QLabel(bar);
        panel->setFixedWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
    }
}

void MainWindow::connectActions()
{
    connect(actLoadPackage, &QAction::triggered, this, &MainWindow::loadPackageCommand);
    connect(actLoadSQLScript, &QAction::triggered, this, &MainWindow::loadScriptCommand);
    connect(actSaveSQLScript, &QAction::triggered, this, [this] {
        if (QueryWindowBase *window = activeQueryWindow())
            window->saveScript();
    });
    connect(actSaveSQLScriptAs, &QAction::triggered, this, [this] {
        if (QueryWindowBase *window = activeQueryWindow())
            window->saveScriptAs();
    });
    connect(actOptions, &QAction::triggered, this, [this] {
        if (!m_services.commands)
            return;
        m_services.commands->showOptions(this);
        for (int i = 0; i < m_pages->count(); ++i) {
            if (QueryWindowBase *window = queryWindowAt(i))
                window->settingsChanged();
        }
    });
    connect(actExit, &QAction::triggered, this, [this] {
        if (m_closer->deferWhileBusy([this] { actExit->trigger(); }))
            return;
        if (!m_closer->confirmCloseAll())
            return;
        closeAllQueryWindows();
        close();
    });
    connect(actNewQueryWindow, &QAction::triggered, this, [this] { newQueryWindow({}, {}); });
    connect(actRunQuery, &QAction::triggered, this, &MainWindow::runQuery);
    connect(actCreateResultsSetPackage, &QAction::triggered, this, [this] {
        if (m_services.commands)
            m_services.commands->createPackage(dataSetCandidates(), m_pages);
    });
    connect(actExportToDB, &QAction::triggered, this, [this] {
        if (m_services.commands)
            m_services.commands->exportToDatabase(dataSetCandidates(), m_pages);
    });
    connect(actSearchReplace, &QAction::triggered, this, [this] {
        QueryWindowBase *window = activeQueryWindow();
        if (window && m_services.commands)
            m_services.commands->searchReplace(*window);
    });
    connect(actHelpContents, &QAction::triggered, this, [this] {
        if (m_services.commands)
            m_services.commands->showHelpContents(this);
    });
    connect(actCheckForUpdates, &QAction::triggered, this, [this] {
        if (m_services.commands)
            m_services.commands->checkForUpdates(this);
    });
    connect(actAbout, &QAction::triggered, this, [this] { m_services.messages->showAboutBox(); });
    connect(miSupportRequest, &QAction::triggered, this, &MainWindow::sendSupportRequest);
}

void MainWindow::rebuildRecentMenus(QMenu *submenu, QMenu *popup, RecentFileList &list,
                                    bool isPackage)
{
    // The action that was chosen may be the one being replaced: delete the old ones later.
    for (QMenu *menu : {submenu, popup}) {
        const QList<QAction *> old = menu->actions();
        for (QAction *action : old) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    const QStringList &items = list.items();
    for (int i = 0; i < items.size(); ++i) {
        const QString fileName = items[i];
        QAction *entry = submenu->addAction(RecentFileList::menuCaption(i, fileName));
        entry->setData(fileName);
        connect(entry, &QAction::triggered, this, [this, fileName, isPackage] {
            if (isPackage)
                chooseRecentPackage(fileName);
            else
                chooseRecentScript(fileName);
        });
        QString caption = fileName;
        QAction *item = popup->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(fileName);
        // The entry at this position when chosen, as the list may have changed meanwhile.
        connect(item, &QAction::triggered, this, [this, i, isPackage] {
            const QStringList &current =
                isPackage ? m_recentPackages.items() : m_recentScripts.items();
            if (i >= current.size())
                return;
            const QString chosen = current[i];
            if (isPackage)
                openPackage(chosen);
            else
                loadScriptFile(chosen);
        });
    }
    submenu->menuAction()->setEnabled(!list.isEmpty());
}

void MainWindow::chooseRecentPackage(const QString &fileName)
{
    m_pendingPackage = fileName;
    m_recentPackageTimer->start();
    m_recentPackages.remove(fileName);
}

void MainWindow::chooseRecentScript(const QString &fileName)
{
    m_pendingScript = fileName;
    m_recentScriptTimer->start();
    m_recentScripts.remove(fileName);
}

void MainWindow::openPackage(const QString &fileName)
{
    if (m_services.packageOpener)
        m_services.packageOpener->openPackage(*this, fileName);
}

QueryWindowBase *MainWindow::newQueryWindow(const QString &fileName, const QByteArray &password)
{
    if (!m_services.queryWindows)
        return nullptr;
    const bool forPackage = !fileName.isEmpty();
    const int number = m_pages->count() + 1;
    const QString caption = forPackage ? tr("Query window %1 (package)").arg(number)
                                       : tr("Query window %1").arg(number);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabQueryWindow%1").arg(number));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kTabInnerMargin, kTabInnerMargin, kTabInnerMargin, kTabInnerMargin);
    const int index = m_pages->addTab(page, m_tabIcons[forPackage ? 1 : 0], caption);

    QueryWindowBase *window = m_services.queryWindows->createQueryWindow(page);
    window->setWindowFlags(Qt::Widget);
    layout->addWidget(window);
    window->show();
    if (forPackage)
        window->loadPackage(fileName, password);

    m_pages->setCurrentIndex(index);
    m_states->tabAdded(index, fileName);
    QCoreApplication::processEvents();
    window->focusSqlEditor();
    return window;
}

void MainWindow::packageOpened(const QString &fileName)
{
    m_recentPackages.add(fileName);
    m_states->packageOpened();
}

QueryWindowBase *MainWindow::queryWindowAt(int index) const
{
    QWidget *page = m_pages->widget(index);
    if (!page)
        return nullptr;
    // The tab's first control, when it is a query window.
    for (QObject *child : page->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child))
            return qobject_cast<QueryWindowBase *>(widget);
    }
    return nullptr;
}

QueryWindowBase *MainWindow::activeQueryWindow() const
{
    return queryWindowAt(m_pages->currentIndex());
}

void MainWindow::closeAllQueryWindows()
{
    for (int i = m_pages->count() - 1; i >= 0; --i) {
        QWidget *page = m_pages->widget(i);
        m_pages->removeTab(i);
        delete page;
    }
    m_states->update();
}

void MainWindow::loadScriptFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        m_services.messages->showMessage(MessageKind::Error, tr("File does not exist."),
                                         tr("The file (%1) does not exist.").arg(fileName));
        return;
    }
    QueryWindowBase *window = activeQueryWindow();
    if (!window)
        window = newQueryWindow({}, {});
    if (!window)
        return;
    m_recentScripts.add(fileName);
    window->loadScript(fileName);
}

QList<DataSetCandidate> MainWindow::dataSetCandidates() const
{
    QList<std::optional<QList<qint64>>> perTab;
    for (int i = 0; i < m_pages->count(); ++i) {
        if (const QueryWindowBase *window = queryWindowAt(i))
            perTab.append(window->dataSetRowCounts());
        else
            perTab.append(std::nullopt);
    }
    QList<DataSetCandidate> candidates = DataSetCandidate::collect(perTab);
    for (DataSetCandidate &c : candidates)
        c.packageFile = MainWindowStates::packageFileOf(*m_pages, c.queryWindow - 1);
    return candidates;
}

void MainWindow::runQuery()
{
    QueryWindowBase *window = activeQueryWindow();
    if (!window || window->isBusy())
        return;
    window->runQuery();
    m_states->update();
}

void MainWindow::loadPackageCommand()
{
    if (!m_services.files)
        return;
    const QString fileName = m_services.files->openPackageFile(this);
    if (!fileName.isEmpty() && QFileInfo::exists(fileName))
        openPackage(fileName);
}

void MainWindow::loadScriptCommand()
{
    if (!m_services.files)
        return;
    const QString fileName = m_services.files->openScriptFile(this);
    if (!fileName.isEmpty() && QFileInfo::exists(fileName))
        loadScriptFile(fileName);
}

void MainWindow::sendSupportRequest()
{
    m_services.shell->openLink(
        MessageTexts::mailtoLink(m_services.supportAddress, tr("Rowcrate support request")));
}

void MainWindow::onStartupTimer()
{
    m_startupTimer->stop();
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
    for (const QString &file : std::exchange(m_startupFiles, {}))
        openPackage(file);
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == ToggleNotesFocusEvent::kType) {
        if (QueryWindowBase *window = activeQueryWindow())
            window->toggleNotesFocus();
        return true;
    }
    if (event->type() == ScriptSavedEvent::kType) {
        m_recentScripts.add(static_cast<ScriptSavedEvent *>(event)->fileName());
        return true;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool isDrag =
        type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && !isDrag)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    if (isDrag)
        return handleDragEvent(event);
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier || (key->key() != Qt::Key_F5 && key->key() != Qt::Key_F3))
        return false;
    // Claim the key before the shortcut map sees it, so a disabled "Run query" cannot
    // swallow F5 and an enabled one does not run twice; act on the key press itself.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (key->key() == Qt::Key_F5) {
        runQuery();
    } else if (QueryWindowBase *window = activeQueryWindow(); window && m_services.commands) {
        m_services.commands->repeatLastSearch(*window);
    }
    return true;
}

bool MainWindow::handleDragEvent(QEvent *event)
{
    // Seen before the control under the mouse, so an editor does not take a package as text.
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList files = packageFiles(drop->mimeData());
    if (files.isEmpty())
        return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop) {
        // Opened after the drop has ended, so the dragging program is not held by our dialogs.
        QMetaObject::invokeMethod(
            this,
            [this, files] {
                for (const QString &file : files)
                    openPackage(file);
            },
            Qt::QueuedConnection);
    }
    return true;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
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
    if (!m_closer->confirmCloseAll()) {
        event->ignore();
        return;
    }
    closeAllQueryWindows();
    saveStoredState();
    event->accept();
}

void MainWindow::restoreStoredState()
{
    const SettingsStore &store = *m_services.settings;
    if (const std::optional<WindowPlacement> placement =
            WindowPlacement::read(store, kFormSection)) {
        const QRect rect = placement->normalRectAt(logicalDpiY());
        // A placement on a screen that is gone keeps its size but not its position.
        if (QGuiApplication::screenAt(rect.center()))
            setGeometry(rect);
        else
            resize(rect.size());
        if (placement->showState == WindowPlacement::ShowState::Maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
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
    placement.normalRect = normalGeometry().isValid() ? normalGeometry() : geometry();
    if (isMaximized())
        placement.showState = WindowPlacement::ShowState::Maximized;
    else if (isMinimized())
        placement.showState = WindowPlacement::ShowState::Minimized;
    placement.pixelsPerInch = logicalDpiY();
    placement.write(store, kFormSection);
    store.writeInteger(kLeftWidthKey, m_leftPanel->width());
    store.writeInteger(kDetailsHeightKey, m_connectionDetails->height());
    m_recentPackages.save(store, kPackagesSection);
    m_recentScripts.save(store, kScriptsSection);
    store.flush();
}

} // namespace rowcrate

/*
 * Drives a MainWindow built over fakes for its message service, desktop shell, query-window
 * factory, package opener, file prompter and command sink, and checks its commands, menus, tabs,
 * recent-file lists, private events and saved settings. The fixture keeps its settings file in a
 * temporary directory, so createWindow can rebuild the window over a fresh SettingsStore as a
 * restart would. shownWindow also shows the window and fires its start-up timer. The fakes record
 * what the window asks of them (opener.calls, commands.calls, messages.shown, factory.created),
 * and the tests read those records back.
 */
#include "app/widgets/main_window.h"
#include "core/settings_store.h"
#include "core/shell_helpers.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"
#include "support/fake_query_window.h"
#include "support/main_window_fakes.h"
#include "support/timer_flush.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/script_saved_event.h"
#include "widgetkit/toggle_notes_focus_event.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

class MainWindowTest : public ::testing::Test
{
  protected:
    // The file sits in the fixture's temporary directory, so each test starts without one, and the
    // restarts within a test share it.
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    /// A new window over a fresh store on the same settings file, as after a restart.
    MainWindow &createWindow()
    {
        // The old window goes first because it holds a raw pointer to the old store, which the
        // next line destroys.
        window.reset();
        // A fresh store over the same file, so the next window sees only what the previous one
        // wrote there.
        store = std::make_unique<SettingsStore>(settingsFile());
        MainWindowServices services;
        services.settings = store.get();
        services.messages = &messages;
        services.shell = &shell;
        services.queryWindows = &factory;
        services.packageOpener = &opener;
        services.files = &prompter;
        services.commands = &commands;
        services.supportAddress = QStringLiteral("help@rowcrate.test");
        window = std::make_unique<MainWindow>(services);
        return *window;
    }

    /// Created and shown, with the start-up timer already fired (the package prompt cancelled).
    MainWindow &shownWindow()
    {
        // Firing timerMain runs the start-up work, including the package prompt; the fake prompter
        // has no answer queued here, so no tab opens.
        createWindow().show();
        flushTimer(timer("timerMain"));
        return *window;
    }

    // These helpers look children up by object name; a name that no child carries gives nullptr.
    QAction *action(const char *name) const
    {
        return window->findChild<QAction *>(QLatin1String(name));
    }
    QTimer *timer(const char *name) const
    {
        return window->findChild<QTimer *>(QLatin1String(name));
    }
    QMenu *menu(const char *name) const { return window->findChild<QMenu *>(QLatin1String(name)); }
    QTabWidget *pages() const { return window->queryWindowTabs(); }

    // Creates an empty file in the temporary directory, so commands that require an existing file
    // accept the path.
    QString makeFile(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

    // Hidden actions are left out and separators become "-", so a whole menu compares as one list
    // of captions.
    static QStringList texts(const QMenu *menu)
    {
        QStringList result;
        for (const QAction *action : menu->actions()) {
            if (action->isVisible())
                result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return result;
    }

    // Only a KeyPress is sent, with no ShortcutOverride before it, so what the tests see is the
    // target's own handling of the press.
    static void pressKey(QWidget *target, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // Declared first, so the directory and its settings file outlive every member built after it.
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> store;
    FakeMessageService messages;
    FakeDesktopShell desktop;
    // Built from desktop and messages, which are declared above it and so already exist.
    ShellHelpers shell{desktop, messages};
    FakeQueryWindowFactory factory;
    FakePackageOpener opener;
    FakeFilePrompter prompter;
    FakeCommands commands;
    std::unique_ptr<MainWindow> window; // declared last: destroyed before the services
};

// Each row names an action by object name, with its caption, status tip, shortcut and enabled
// state, both once the window is shown and after a package opens.
TEST_F(MainWindowTest, CommandsHaveTheirCaptionsShortcutsAndEnabledStates)
{
    const struct {
        const char *name;
        const char *caption;
        const char *hint;
        QKeySequence shortcut;
        bool enabledWhenShown;
        bool enabledAfterPackage;
    } commandsTable[] = {
        {"actLoadPackage", "Load Rowcrate package", "Load Rowcrate package", {}, true, true},
        {"actLoadSQLScript", "Load SQL script", "Load SQL script", {}, true, true},
        {"actSaveSQLScript", "Save SQL script", "Save SQL script", {}, false, true},
        {"actSaveSQLScriptAs", "Save SQL script as...", "Save SQL script as...", {}, false, true},
        {"actOptions", "Options", "", {}, true, true},
        {"actExit", "Exit", "Exit", {}, true, true},
        {"actRunQuery", "Run query", "Run query", QKeySequence(Qt::Key_F5), false, true},
        // Nothing to write and nothing to search before a window holds something.
        {"actCreateResultsSetPackage",
         "Create Rowcrate package",
         "Create Rowcrate package",
         {},
         false,
         true},
        {"actExportToDB",
         "Export to SQLite database",
         "Export to SQLite database",
         {},
         false,
         true},
        {"actSearchReplace", "Search/replace", "Search/replace", QKeySequence(Qt::CTRL | Qt::Key_F),
         false, true},
        {"actHelpContents", "Contents", "Contents", {}, true, true},
        {"actCheckForUpdates", "Check for updates", "Check for updates", {}, true, true},
        {"actAbout", "About", "About", {}, true, true},
        {"miSupportRequest", "Send a support request", "", {}, true, true},
    };

    shownWindow();
    for (const auto &c : commandsTable) {
        SCOPED_TRACE(c.name);
        QAction *command = action(c.name);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->text(), QLatin1String(c.caption));
        EXPECT_EQ(command->statusTip(), QLatin1String(c.hint));
        EXPECT_EQ(command->shortcut(), c.shortcut);
        EXPECT_EQ(command->isEnabled(), c.enabledWhenShown);
    }

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Rowcrate Viewer"));

    // Every fake window the factory makes passes through setup; one data set of three rows gives
    // the package window the data that the output commands need.
    factory.setup = [](FakeQueryWindow &w) { w.rowCounts = {3}; };
    // The fake opener puts a package window into the main window, as a real open would.
    opener.openPackage(*window, makeFile(QStringLiteral("a.rcb")));
    for (const auto &c : commandsTable)
        EXPECT_EQ(action(c.name)->isEnabled(), c.enabledAfterPackage) << c.name;

    // These two actions exist but stay hidden.
    EXPECT_FALSE(action("actNewConnection")->isVisible());
    EXPECT_FALSE(action("actNewQueryWindow")->isVisible());
    // Only the file name, without its directory, follows the application name.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Rowcrate Viewer - a.rcb"));
}

TEST_F(MainWindowTest, MenusListTheCommandsInOrder)
{
    shownWindow();
    // Submenus are listed by their captions; the order is the menu's own.
    const QStringList file{"Load SQL script",
                           "Recently used SQL scripts",
                           "-",
                           "Save SQL script",
                           "Save SQL script as...",
                           "-",
                           "Load Rowcrate package",
                           "Recently used packages",
                           "-",
                           "Options",
                           "-",
                           "Exit"};
    EXPECT_EQ(texts(menu("mnuFile")), file);
    EXPECT_EQ(texts(menu("mnuDatabase")),
              QStringList({"Run query", "Create Rowcrate package", "Export to SQLite database"}));
    EXPECT_EQ(texts(menu("mnuHelp")), QStringList({"Contents", "-", "Check for updates",
                                                   "Send a support request", "-", "About"}));
}

TEST_F(MainWindowTest, OutputCommandsFollowTheDataSetsOfEveryWindow)
{
    shownWindow();
    QAction *create = action("actCreateResultsSetPackage");
    QAction *exportToDb = action("actExportToDB");
    // Checks that the two commands agree at each step and returns their shared state.
    const auto both = [&] {
        EXPECT_EQ(create->isEnabled(), exportToDb->isEnabled());
        return create->isEnabled();
    };
    window->runQuery(); // no tab: nothing runs
    EXPECT_FALSE(both());

    // A script window holds no data set; closed, and a package opened, the commands come on
    // without any query being run.
    window->loadScriptFile(makeFile(QStringLiteral("q.sql")));
    EXPECT_FALSE(both());
    ASSERT_TRUE(window->closeQueryWindow(0));
    // Lets whatever the close posted run before the next check.
    QCoreApplication::processEvents();
    // Two data sets of 4 and 2 rows; holding any data set is enough.
    factory.setup = [](FakeQueryWindow &w) { w.rowCounts = {4, 2}; };
    opener.openPackage(*window, makeFile(QStringLiteral("p.rcb")));
    EXPECT_TRUE(both());

    // Running a query in a script window leaves them on while another window holds data sets.
    factory.setup = {};
    // setup is cleared first, so this window starts with no data set.
    window->newQueryWindow({}, {});
    window->runQuery();
    // The query reached the fake window exactly once.
    EXPECT_EQ(factory.created.last()->runs, 1);
    EXPECT_TRUE(both());

    // Closing the package's window takes them off; a query that brings a result back puts
    // them on again.
    ASSERT_TRUE(window->closeQueryWindow(0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(both());
    // With a row count set before the run, the window holds a data set afterwards, and the state
    // is worked out again after runQuery.
    factory.created.last()->rowCounts = {1};
    window->runQuery();
    EXPECT_TRUE(both());
    // Closing every window turns them off, whichever one held data.
    window->closeAllQueryWindows();
    EXPECT_FALSE(both());
}

TEST_F(MainWindowTest, F5RunsTheQueryOnceWhetherOrNotTheCommandIsEnabled)
{
    shownWindow();
    window->newQueryWindow({}, {});
    FakeQueryWindow *query = factory.created[0];
    // A plain window enables no run command, so any run below comes from the key handling, not
    // from the action.
    ASSERT_FALSE(action("actRunQuery")->isEnabled());

    // The key is claimed before the shortcut map could run (or ignore) the command...
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_F5, Qt::NoModifier);
    // A new event starts out accepted; ignoring it first means that acceptance after sending can
    // only come from a handler.
    override.ignore();
    QApplication::sendEvent(query->editor, &override);
    EXPECT_TRUE(override.isAccepted());
    // Claiming the override runs nothing; the run belongs to the KeyPress.
    EXPECT_EQ(query->runs, 0);

    // ...and acted on when it is pressed, disabled or not.
    pressKey(query->editor, Qt::Key_F5);
    EXPECT_EQ(query->runs, 1);
    // Enabled or not, each press adds exactly one run.
    action("actRunQuery")->setEnabled(true);
    pressKey(query->editor, Qt::Key_F5);
    EXPECT_EQ(query->runs, 2);

    // F3 goes to the command sink as "repeat", and nothing else is recorded there.
    pressKey(query->editor, Qt::Key_F3);
    EXPECT_EQ(commands.calls, QStringList{"repeat"});

    // Keys of other windows are left to them.
    QWidget other;
    QKeyEvent otherOverride(QEvent::ShortcutOverride, Qt::Key_F5, Qt::NoModifier);
    otherOverride.ignore();
    QApplication::sendEvent(&other, &otherOverride);
    EXPECT_FALSE(otherOverride.isAccepted());
}

TEST_F(MainWindowTest, PrivateEventsToggleNotesFocusAndPromoteASavedScript)
{
    shownWindow();
    ToggleNotesFocusEvent::post(window.get()); // no tab: nothing to toggle
    QCoreApplication::processEvents();

    window->newQueryWindow({}, {});
    ToggleNotesFocusEvent::post(window.get());
    EXPECT_EQ(factory.created[0]->notesToggles, 0) << "posted, not sent";
    QCoreApplication::processEvents();
    EXPECT_EQ(factory.created[0]->notesToggles, 1);

    // add puts each path in front, so after these two calls the list reads a.sql, b.sql.
    window->recentScripts().add(QStringLiteral("/s/b.sql"));
    window->recentScripts().add(QStringLiteral("/s/a.sql"));
    ScriptSavedEvent::post(window.get(), QStringLiteral("/s/b.sql"));
    // The list is unchanged until the event loop handles the posted event.
    EXPECT_EQ(window->recentScripts().items().first(), QStringLiteral("/s/a.sql"));
    QCoreApplication::processEvents();
    // Handling the event moves the saved path to the front.
    EXPECT_EQ(window->recentScripts().items(), QStringList({"/s/b.sql", "/s/a.sql"}));
    // Names differing only in case are two files here: both keep their entries.
    ScriptSavedEvent::post(window.get(), QStringLiteral("/s/B.sql"));
    QCoreApplication::processEvents();
    // B.sql goes in front and b.sql keeps its place behind it.
    EXPECT_EQ(window->recentScripts().items(), QStringList({"/s/B.sql", "/s/b.sql", "/s/a.sql"}));
}

TEST_F(MainWindowTest, QueryWindowTabsAreNumberedAndPictured)
{
    shownWindow();
    const QString first = makeFile(QStringLiteral("one.rcb"));
    const QString second = makeFile(QStringLiteral("two.rcb"));
    // The fake opener hands this password to the windows it opens, as the packagePassword check
    // below shows.
    opener.password = "secret";
    window->openPackage(first);
    window->openPackage(second);

    ASSERT_EQ(pages()->count(), 2);
    // Captions count windows from 1 and mark package windows; the most recent open becomes
    // current.
    EXPECT_EQ(pages()->tabText(0), QStringLiteral("Query window 1 (package)"));
    EXPECT_EQ(pages()->tabText(1), QStringLiteral("Query window 2 (package)"));
    EXPECT_EQ(pages()->currentIndex(), 1);
    EXPECT_EQ(window->activeQueryWindow(), factory.created[1]);
    // The captions stay; the tooltip and the title tell the packages apart.
    EXPECT_EQ(pages()->tabToolTip(0), QDir::toNativeSeparators(first));
    EXPECT_EQ(pages()->tabToolTip(1), QDir::toNativeSeparators(second));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Rowcrate Viewer - two.rcb"));
    // Switching tabs retitles the window after the package that is now active.
    pages()->setCurrentIndex(0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Rowcrate Viewer - one.rcb"));
    EXPECT_EQ(factory.created[1]->packageFile, second);
    EXPECT_EQ(factory.created[1]->packagePassword, QByteArray("secret"));
    // Most recent first.
    EXPECT_EQ(window->recentPackages().items(), QStringList({second, first}));
    // QIcon has no equality, so both pictures are rendered at 16 px and compared as images.
    const QImage packagePicture = AppIcons::pixmap(AppIcons::Picture::PackageWindow, 16).toImage();
    EXPECT_EQ(pages()->tabIcon(0).pixmap(16).toImage(), packagePicture);

    window->closeAllQueryWindows();
    EXPECT_EQ(pages()->count(), 0);
    EXPECT_EQ(window->activeQueryWindow(), nullptr);

    // A script loaded with no tab open gets a plain query window.
    const QString script = makeFile(QStringLiteral("q.sql"));
    window->loadScriptFile(script);
    ASSERT_EQ(pages()->count(), 1);
    // Captions start again at 1 once every tab has been closed.
    EXPECT_EQ(pages()->tabText(0), QStringLiteral("Query window 1"));
    EXPECT_TRUE(pages()->tabToolTip(0).isEmpty());
    // A plain window puts no file name in the title.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Rowcrate Viewer"));
    EXPECT_EQ(pages()->tabIcon(0).pixmap(16).toImage(),
              AppIcons::pixmap(AppIcons::Picture::QueryWindow, 16).toImage());
    // The script goes to the new window, and its path joins the recent scripts.
    EXPECT_EQ(factory.created.last()->scripts, QStringList{script});
    EXPECT_EQ(window->recentScripts().items(), QStringList{script});
}

TEST_F(MainWindowTest, MissingScriptIsReportedWithoutBeepAndLeavesTheListAlone)
{
    shownWindow();
    window->recentScripts().add(QStringLiteral("/keep.sql"));
    const QString missing = m_dir.filePath(QStringLiteral("gone.sql"));
    // The path was never created, so the load stops before it touches the list or the tabs.
    window->loadScriptFile(missing);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[0].firstText, QStringLiteral("File does not exist."));
    EXPECT_EQ(messages.shown[0].secondText,
              QStringLiteral("The file (%1) does not exist.").arg(missing));
    // Reported as an error, without a beep.
    EXPECT_FALSE(messages.shown[0].beeped);
    EXPECT_EQ(window->recentScripts().items(), QStringList{"/keep.sql"});
    EXPECT_EQ(pages()->count(), 0);
}

TEST_F(MainWindowTest, RecentPackageFromTheSubmenuIsRemovedThenOpenedAfterTheDelay)
{
    shownWindow();
    const QString existing = makeFile(QStringLiteral("here.rcb"));
    const QString deleted = m_dir.filePath(QStringLiteral("deleted.rcb"));
    // Each add goes in front, so the list reads newest.rcb, here.rcb, deleted.rcb, and the submenu
    // shows them in that order.
    window->recentPackages().add(deleted);
    window->recentPackages().add(existing);
    window->recentPackages().add(QStringLiteral("/x/newest.rcb"));

    QMenu *submenu = menu("Recentdatafiles1");
    ASSERT_TRUE(submenu->menuAction()->isEnabled());
    ASSERT_EQ(submenu->actions().size(), 3);
    // Entries carry an accelerator with their 1-based position, followed by the full path.
    EXPECT_EQ(submenu->actions()[1]->text(), QStringLiteral("&2 ") + existing);

    // Chosen: gone at once, opened only when the 100 ms timer fires.
    submenu->actions()[1]->trigger();
    // The chosen entry leaves the list at once; the other two keep their order.
    EXPECT_EQ(window->recentPackages().items(), QStringList({"/x/newest.rcb", deleted}));
    QTimer *deferral = timer("timerMRUDataFiles");
    EXPECT_TRUE(deferral->isActive());
    EXPECT_EQ(deferral->interval(), 100);
    EXPECT_TRUE(opener.calls.isEmpty());
    flushTimer(deferral);
    EXPECT_EQ(opener.calls, QStringList{existing});
    EXPECT_EQ(window->recentPackages().items().first(), existing) << "opened: back in front";

    // A deleted file stays removed.
    submenu->actions()[2]->trigger();
    flushTimer(deferral);
    EXPECT_EQ(opener.calls.last(), deleted);
    // The opener is asked for the deleted file, but its entry is not put back.
    EXPECT_EQ(window->recentPackages().items(), QStringList({existing, "/x/newest.rcb"}));
}

TEST_F(MainWindowTest, RecentPackageFromTheToolbarOpensAtOnceAndStaysListed)
{
    shownWindow();
    const QString deleted = m_dir.filePath(QStringLiteral("deleted.rcb"));
    window->recentPackages().add(deleted);
    window->recentPackages().add(QStringLiteral("/x/newest.rcb"));

    auto *button = window->findChild<QToolButton *>(QStringLiteral("btnLoadPackage"));
    ASSERT_NE(button, nullptr);
    // In MenuButtonPopup mode, clicking the button runs its own action and the arrow shows the
    // recent list.
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    QMenu *popup = button->menu();
    ASSERT_EQ(popup->actions().size(), 2);
    // The popup shows plain paths, with no accelerator.
    EXPECT_EQ(popup->actions()[1]->text(), deleted);
    popup->actions()[1]->trigger();
    // No timer is involved: the opener is called during the trigger, and the list keeps its order.
    EXPECT_EQ(opener.calls, QStringList{deleted});
    EXPECT_EQ(window->recentPackages().items(), QStringList({"/x/newest.rcb", deleted}));

    // Clearing the list empties the popup and disables the submenu's entry in the File menu.
    window->recentPackages().clear();
    EXPECT_TRUE(popup->actions().isEmpty());
    EXPECT_FALSE(menu("Recentdatafiles1")->menuAction()->isEnabled());
}

TEST_F(MainWindowTest, RecentScriptFromTheSubmenuIsDeferredLikePackages)
{
    shownWindow();
    const QString script = makeFile(QStringLiteral("s.sql"));
    window->recentScripts().add(script);
    window->recentScripts().add(QStringLiteral("/x/other.sql"));
    // Index 1 is s.sql, the older entry.
    menu("miRecentScripts")->actions()[1]->trigger();
    // Removed on trigger, as with packages; only the timer's firing loads the script and puts it
    // back in front.
    EXPECT_EQ(window->recentScripts().items(), QStringList{"/x/other.sql"});
    EXPECT_TRUE(flushTimer(timer("timerMRUSQLScripts")));
    EXPECT_EQ(window->recentScripts().items(), QStringList({script, "/x/other.sql"}));
    ASSERT_EQ(factory.created.size(), 1);
    EXPECT_EQ(factory.created[0]->scripts, QStringList{script});
    EXPECT_FALSE(action("actRunQuery")->isEnabled()) << "a script enables nothing";
}

TEST_F(MainWindowTest, PlacementPanelSizesAndRecentListsSurviveARestart)
{
    MainWindow &first = createWindow();
    first.setGeometry(QRect(40, 30, 700, 480));
    first.show();
    flushTimer(timer("timerMain"));
    // Panel sizes are set directly; the close below is what stores them along with the placement.
    first.findChild<QWidget *>(QStringLiteral("pnlLeft"))->resize(233, 100);
    first.findChild<QWidget *>(QStringLiteral("pnlConnectionDetails"))->resize(100, 144);
    first.recentPackages().add(QStringLiteral("/p/old.rcb"));
    first.recentPackages().add(QStringLiteral("/p/new.rcb"));
    first.recentScripts().add(QStringLiteral("/s/one.sql"));
    const QRect placed = first.geometry();
    // Closing writes the placement, the panel sizes and the recent lists to the settings file.
    first.close();

    // The first window is destroyed here, and a second one is built over a new store on the same
    // file.
    MainWindow &second = createWindow();
    // The placement is restored before any show.
    EXPECT_EQ(second.geometry(), placed);
    EXPECT_EQ(second.findChild<QWidget *>(QStringLiteral("pnlLeft"))->width(), 233);
    EXPECT_EQ(second.findChild<QWidget *>(QStringLiteral("pnlConnectionDetails"))->height(), 144);
    EXPECT_EQ(second.recentPackages().items(), QStringList({"/p/new.rcb", "/p/old.rcb"}));
    EXPECT_EQ(second.recentScripts().items(), QStringList{"/s/one.sql"});
    // The newest package is stored under Item_0.
    EXPECT_EQ(store->readString(QStringLiteral("frmMain\\TfrmMain.mruPackages\\Item_0")),
              QStringLiteral("/p/new.rcb"));

    // A maximised window comes back maximised, with its normal placement kept.
    second.show();
    flushTimer(timer("timerMain"));
    // Maximised after a normal show, so the stored normal placement is still the one set above.
    second.showMaximized();
    second.close();
    MainWindow &third = createWindow();
    // The window comes back maximised, while normalGeometry still returns the earlier placement.
    EXPECT_TRUE(third.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(third.normalGeometry(), placed);
}

TEST_F(MainWindowTest, FirstRunMaximisesAndEveryStartAsksForAPackage)
{
    // With no settings file yet, this is the first run.
    ASSERT_FALSE(QFile::exists(settingsFile()));
    createWindow().show();
    QTimer *startup = timer("timerMain");
    // The start-up work waits for the timer; nothing is asked until the timer fires.
    EXPECT_TRUE(startup->isActive());
    EXPECT_EQ(prompter.packagePrompts, 0);
    flushTimer(startup);
    // With no stored placement, the first start maximises the window.
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(prompter.packagePrompts, 1);
    EXPECT_EQ(pages()->count(), 0) << "cancelled: no tab";
    window->close();

    // Closing the first window wrote the file, so the second start counts as a later run.
    ASSERT_TRUE(QFile::exists(settingsFile()));
    const QString package = makeFile(QStringLiteral("start.rcb"));
    prompter.packageAnswers = {package};
    createWindow().showNormal();
    // The state is reset by hand, so a maximised window now could only come from the start-up
    // work.
    window->setWindowState(Qt::WindowNoState);
    flushTimer(timer("timerMain"));
    // A settings file exists now, so the start-up work no longer maximises; the prompt still
    // comes, and its queued answer goes to the opener.
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(prompter.packagePrompts, 2);
    EXPECT_EQ(opener.calls, QStringList{package});
}

TEST_F(MainWindowTest, OutputCommandsOfferEveryDataSetOfEveryWindow)
{
    shownWindow();
    // Three data sets, one of them empty, in the first window; one in the second; and one in the
    // package window below.
    factory.setup = [](FakeQueryWindow &w) { w.rowCounts = {10, 0, 7}; };
    window->newQueryWindow({}, {});
    factory.setup = [](FakeQueryWindow &w) { w.rowCounts = {5}; };
    window->newQueryWindow({}, {});

    const QString package = makeFile(QStringLiteral("three.rcb"));
    factory.setup = [](FakeQueryWindow &w) { w.rowCounts = {1}; };
    window->openPackage(package);

    action("actCreateResultsSetPackage")->trigger();
    // Each entry gives a window's number and its data set's number, both counted from 1, then the
    // row count and, for the package window only, its file; empty data sets are offered too.
    const QList<DataSetCandidate> expected{
        {1, 1, 10, {}}, {1, 2, 0, {}}, {1, 3, 7, {}}, {2, 1, 5, {}}, {3, 1, 1, package}};
    EXPECT_EQ(commands.candidates, expected);
    commands.candidates.clear();
    // Export offers exactly the same list.
    action("actExportToDB")->trigger();
    EXPECT_EQ(commands.candidates, expected);
}

TEST_F(MainWindowTest, WindowCommandsNeedAnActiveQueryWindow)
{
    shownWindow();
    // Commands that act on the active query window.
    const char *const windowCommands[] = {"actSaveSQLScript", "actSaveSQLScriptAs",
                                          "actSearchReplace", "actRunQuery"};
    opener.openPackage(*window, makeFile(QStringLiteral("p.rcb")));
    for (const char *name : windowCommands)
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    // With no window left, all four turn off.
    window->closeAllQueryWindows();
    for (const char *name : windowCommands)
        EXPECT_FALSE(action(name)->isEnabled()) << name << " with no window";
    // Cleared so that index 0 refers to the next window made.
    factory.created.clear();

    // Forced on and triggered with no window, they reach neither the command sink nor any window.
    for (const char *name : {"actSaveSQLScript", "actSaveSQLScriptAs", "actSearchReplace"}) {
        action(name)->setEnabled(true);
        action(name)->trigger();
    }
    EXPECT_TRUE(commands.calls.isEmpty());

    window->newQueryWindow({}, {});
    action("actSaveSQLScript")->trigger();
    action("actSaveSQLScriptAs")->trigger();
    action("actSearchReplace")->trigger();
    // Saving goes to the window itself, while search and replace goes to the command sink.
    EXPECT_EQ(factory.created[0]->saves, 1);
    EXPECT_EQ(factory.created[0]->savesAs, 1);
    EXPECT_EQ(commands.calls, QStringList{"search"});

    action("actOptions")->trigger();
    action("actCheckForUpdates")->trigger();
    action("actHelpContents")->trigger();
    action("actAbout")->trigger();
    // About is not passed to the sink; it opens the message service's about box.
    EXPECT_EQ(commands.calls, QStringList({"search", "options", "updates", "help"}));
    EXPECT_EQ(messages.aboutBoxes, 1);
    EXPECT_EQ(messages.releaseDate, QDate(2013, 5, 21));
}

TEST_F(MainWindowTest, SupportRequestOpensAMailLinkAndExitFreesTheTabs)
{
    shownWindow();
    action("miSupportRequest")->trigger();
    // The link is opened through the desktop shell, and no message is shown.
    EXPECT_EQ(desktop.opened, QStringList{"mailto:help@rowcrate.test?subject=Rowcrate%20support%"
                                          "20request"});
    EXPECT_TRUE(messages.shown.isEmpty());

    window->newQueryWindow({}, {});
    window->newQueryWindow({}, {});
    // A QPointer turns null when the object it tracks is deleted.
    QPointer<FakeQueryWindow> query = factory.created[0];
    // Exit closes every tab, deletes their windows, hides the main window and leaves the settings
    // file written.
    action("actExit")->trigger();
    EXPECT_EQ(pages()->count(), 0);
    EXPECT_TRUE(query.isNull());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(QFile::exists(settingsFile()));
}

} // namespace

/*
 * Drives the main window with real query windows, the real search and replace dialog and the
 * program's commands, replacing messages, the desktop shell, file prompts and script-save prompts
 * with fakes. Tests trigger actions by object name, send F3 key events and run deferred work by
 * flushing named timers or processing events. They cover F3 repeating a search only in the query
 * window the dialog was opened from, loading scripts in several encodings, saving as UTF-16 LE,
 * the messages for failed reads and writes, and the rules of the recent-scripts list and its two
 * menus. Settings go to a store in the test's temporary directory.
 */
#include "app/widgets/help_service.h"
#include "app/widgets/main_window.h"
#include "app/widgets/viewer_commands.h"
#include "core/settings_store.h"
#include "core/shell_helpers.h"
#include "query/widgets/query_window.h"
#include "sqleditor/widgets/search_replace_dialog.h"
#include "sqleditor/widgets/sql_lexer.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"
#include "support/main_window_fakes.h"
#include "support/timer_flush.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/script_save_prompter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

/// Answers the save prompt from a queue (empty: cancelled) and counts the prompts.
class FakeSavePrompter : public ScriptSavePrompter
{
  public:
    QString saveScriptFile(QWidget *) override
    {
        ++prompts;
        // Each answer is consumed by one prompt, so tests queue one answer per expected Save As.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    QStringList answers;
    int prompts = 0;
};

// Builds the expected bytes of a saved script: the UTF-16 LE byte-order mark followed by the
// string's UTF-16 code units copied from memory, two bytes each, so "select 2" gives 2 + 16 = 18
// bytes; this matches a little-endian file only on a little-endian host.
QByteArray utf16LeFile(const QString &text)
{
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

/// The main window with real query windows, the real search window and the program's commands.
class SqlEditorCommandsTest : public ::testing::Test
{
  protected:
    // The query-window factory must exist before the main window services can point at it; the
    // window is shown and its timerMain flushed so start-up work has run before each test begins.
    void SetUp() override
    {
        QueryWindow::Services queryServices;
        queryServices.settings = store.get();
        queryServices.messages = &messages;
        queryServices.lexer = &lexer;
        queryServices.scriptSavePrompter = &savePrompter;
        factory = std::make_unique<QueryWindow::Factory>(queryServices);

        MainWindowServices services;
        services.settings = store.get();
        services.messages = &messages;
        services.shell = &shell;
        services.queryWindows = factory.get();
        services.files = &prompter;
        services.commands = &commands;
        window = std::make_unique<MainWindow>(services);
        // The search dialog is parented to the main window, which deletes it; the commands are
        // given it so the search action can show it.
        search = new SearchReplaceDialog(*store, window.get());
        commands.setSearchWindow(search);
        window->show();
        flushTimer(timer("timerMain"));
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString writeFile(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    static QByteArray readFile(const QString &fileName)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
        return file.readAll();
    }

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
    QueryWindow *queryWindow(int index) const
    {
        return qobject_cast<QueryWindow *>(window->queryWindowAt(index));
    }
    QsciScintilla *editor(int index) const { return queryWindow(index)->sqlEditorControl(); }

    // Opens a query window through the main window with empty arguments and puts the caret at the
    // start, so searches begin at the top.
    QueryWindow *newWindowWith(const QString &text)
    {
        auto *query = qobject_cast<QueryWindow *>(window->newQueryWindow({}, {}));
        query->sqlEditorControl()->setText(text);
        query->sqlEditorControl()->setCursorPosition(0, 0);
        return query;
    }

    static std::pair<int, int> caret(QsciScintilla *e)
    {
        int line = 0, index = 0;
        e->getCursorPosition(&line, &index);
        return {line, index};
    }

    // Sends the key straight to the widget, synchronously, without needing it to have focus.
    static void pressF3(QWidget *target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // Types the search text into the dialog's combo box and presses its OK button.
    void clickSearch(const QString &text)
    {
        search->findChild<QComboBox *>(QStringLiteral("edtTextToFind"))->setEditText(text);
        search->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    }

    QTemporaryDir m_dir;
    // Members initialise in declaration order, so m_dir is declared before the store that builds
    // its path from it.
    std::unique_ptr<SettingsStore> store =
        std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    FakeMessageService messages;
    FakeDesktopShell desktop;
    ShellHelpers shell{desktop, messages};
    HelpService help{QString(), shell, messages};
    SqlLexer lexer;
    FakeSavePrompter savePrompter;
    FakeFilePrompter prompter;
    ViewerCommands commands{*store, shell, help, m_dir.filePath(QStringLiteral("updates/"))};
    std::unique_ptr<QueryWindow::Factory> factory;
    std::unique_ptr<MainWindow> window; // declared last: destroyed before the services
    SearchReplaceDialog *search = nullptr;
};

TEST_F(SqlEditorCommandsTest, F3RepeatsOnlyInTheQueryWindowTheSearchWindowWasOpenedFrom)
{
    action("actSearchReplace")->trigger();
    EXPECT_FALSE(search->isVisible()) << "no query window, nothing happens";

    QueryWindow *first = newWindowWith(QStringLiteral("x target\ntarget y\ntarget z"));
    QueryWindow *second = newWindowWith(QStringLiteral("target 2\ntarget 2"));
    // Search is opened from the first window, so the dialog attaches to its editor.
    pages()->setCurrentIndex(0);
    EXPECT_EQ(action("actSearchReplace")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    action("actSearchReplace")->trigger();
    ASSERT_TRUE(search->isVisible());
    EXPECT_EQ(search->attachedEditor(), first->sqlEditorControl());
    clickSearch(QStringLiteral("target"));
    EXPECT_EQ(caret(editor(0)), std::make_pair(0, 8));

    pressF3(editor(0));
    EXPECT_EQ(caret(editor(0)), std::make_pair(1, 6));

    pages()->setCurrentIndex(1);
    pressF3(editor(1));
    EXPECT_EQ(caret(editor(1)), std::make_pair(0, 0)) << "another window's editor is left alone";
    EXPECT_FALSE(second->sqlEditorControl()->hasSelectedText());
    EXPECT_EQ(caret(editor(0)), std::make_pair(1, 6)) << "and the attached one is not searched";

    pages()->setCurrentIndex(0);
    search->hide();
    // Hiding the dialog keeps its attachment.
    pressF3(editor(0));
    EXPECT_EQ(caret(editor(0)), std::make_pair(2, 6)) << "back in the first window F3 goes on";

    // Opened from the second window, the search window works there.
    pages()->setCurrentIndex(1);
    // Opening the dialog again from the second window moves the attachment there.
    action("actSearchReplace")->trigger();
    EXPECT_EQ(search->attachedEditor(), second->sqlEditorControl());
    pressF3(editor(1));
    EXPECT_EQ(caret(editor(1)), std::make_pair(0, 6));

    window->closeAllQueryWindows();
    EXPECT_EQ(search->attachedEditor(), nullptr) << "the attachment goes with its window";
    // With no editor attached a search must still return normally.
    clickSearch(QStringLiteral("target"));
}

TEST_F(SqlEditorCommandsTest, LoadingAScriptOpensAWindowWhenNoneIsOpenAndReplacesItsText)
{
    // A UTF-8 file with a byte-order mark and CRLF line ends: the editor gets the text without the
    // mark and with LF line ends.
    const QString utf8 =
        writeFile(QStringLiteral("a.sql"), QByteArray("\xEF\xBB\xBF") + "select 'ä'\r\nfrom t\r\n");
    // No query window is open, so loading creates one.
    window->loadScriptFile(utf8);
    ASSERT_EQ(pages()->count(), 1);
    EXPECT_EQ(pages()->tabText(0), QStringLiteral("Query window 1"));
    EXPECT_EQ(editor(0)->text(), QStringLiteral("select 'ä'\nfrom t\n"));
    EXPECT_EQ(queryWindow(0)->scriptFileName(), utf8);

    // A file without a byte-order mark whose text is not valid UTF-8; the test expects it read in
    // an 8-bit encoding so the last letter comes back as é.
    const QString ansi = writeFile(QStringLiteral("b.sql"), QByteArray("select 'caf\xE9'"));
    window->loadScriptFile(ansi);
    EXPECT_EQ(pages()->count(), 1) << "the active window takes it";
    EXPECT_EQ(editor(0)->text(), QStringLiteral("select 'café'"));
    EXPECT_EQ(queryWindow(0)->scriptFileName(), ansi);
    // The recent list is newest first.
    EXPECT_EQ(window->recentScripts().items(), QStringList({ansi, utf8}));
    EXPECT_TRUE(messages.shown.isEmpty());

    // Saved again, it is UTF-16 LE whatever it was read from.
    window->packageOpened(path(QStringLiteral("p.rcb"))); // the save commands come on
    action("actSaveSQLScript")->trigger();
    EXPECT_EQ(savePrompter.prompts, 0) << "the window knows its file";
    // The plain save rewrites the file the script was loaded from.
    EXPECT_EQ(readFile(ansi), utf16LeFile(QStringLiteral("select 'café'")));
}

TEST_F(SqlEditorCommandsTest, SaveWithoutANameAsksAndSaveAsUsesTheNameAsTyped)
{
    newWindowWith(QStringLiteral("select 1\nfrom t"));
    window->packageOpened(path(QStringLiteral("p.rcb")));

    // No script name and an empty answer queue, so the prompt is cancelled.
    action("actSaveSQLScript")->trigger();
    EXPECT_EQ(savePrompter.prompts, 1) << "without a name, save asks for one";
    EXPECT_TRUE(queryWindow(0)->scriptFileName().isEmpty()) << "cancelled";
    // settings.ini is removed from the listing because the store may have written it.
    QStringList written = QDir(path({})).entryList(QDir::Files);
    written.removeAll(QStringLiteral("settings.ini"));
    EXPECT_EQ(written, QStringList{}) << "nothing written";

    const QString target = path(QStringLiteral("noext"));
    // An existing, longer file at the chosen name must be overwritten without a question and left
    // holding only the new script.
    writeFile(QStringLiteral("noext"), QByteArray(200, 'x')); // replaced without a question
    window->recentScripts().add(path(QStringLiteral("older.sql")));
    savePrompter.answers << target;
    action("actSaveSQLScriptAs")->trigger();
    // The editor's LF line end is saved as CRLF.
    EXPECT_EQ(readFile(target), utf16LeFile(QStringLiteral("select 1\r\nfrom t")));
    // No .sql extension is added to a name typed without one.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".sql")));
    EXPECT_EQ(queryWindow(0)->scriptFileName(), target);
    EXPECT_EQ(window->recentScripts().items().value(0), path(QStringLiteral("older.sql")))
        << "the list changes after the command has returned";
    // Runs the deferred update that puts the saved name in front of older.sql.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->recentScripts().items(),
              QStringList({target, path(QStringLiteral("older.sql"))}));

    // A plain save writes to the known file and leaves the list alone.
    window->recentScripts().add(path(QStringLiteral("newer.sql")));
    editor(0)->setText(QStringLiteral("select 2"));
    action("actSaveSQLScript")->trigger();
    QCoreApplication::processEvents();
    // Still two: the cancelled save and the Save As; the plain save asks nothing.
    EXPECT_EQ(savePrompter.prompts, 2);
    EXPECT_EQ(readFile(target), utf16LeFile(QStringLiteral("select 2")));
    EXPECT_EQ(window->recentScripts().items().value(0), path(QStringLiteral("newer.sql")));
}

TEST_F(SqlEditorCommandsTest, ReadAndWriteErrorsAreShownWithTheFileNameAndTheReason)
{
    newWindowWith(QStringLiteral("kept"));
    window->packageOpened(path(QStringLiteral("p.rcb")));
    // A folder given as a script name makes the read fail.
    ASSERT_TRUE(QDir(path({})).mkdir(QStringLiteral("folder")));
    const QString folder = path(QStringLiteral("folder"));

    window->loadScriptFile(folder);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].firstText, QStringLiteral("Error loading SQL script."));
    EXPECT_TRUE(messages.shown[0].secondText.startsWith(QStringLiteral("File name: ") + folder));
    // The second text must go on past the name and the \r\n\r\nError: separator, so a reason
    // follows.
    EXPECT_GT(messages.shown[0].secondText.size(), (QStringLiteral("File name: ") + folder).size() +
                                                       QStringLiteral("\r\n\r\nError: ").size());
    EXPECT_TRUE(messages.shown[0].beeped);
    // A failed load leaves the editor text and the window's script name as they were.
    EXPECT_EQ(editor(0)->text(), QStringLiteral("kept"));
    EXPECT_TRUE(queryWindow(0)->scriptFileName().isEmpty());

    // None of these folders exist, so saving there fails.
    const QString unwritable = path(QStringLiteral("no/such/folder/x.sql"));
    const QStringList before = window->recentScripts().items();
    savePrompter.answers << unwritable;
    action("actSaveSQLScriptAs")->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].firstText, QStringLiteral("Error saving SQL script."));
    EXPECT_TRUE(messages.shown[1].secondText.contains(unwritable));
    EXPECT_EQ(window->recentScripts().items(), before) << "nothing written, nothing listed";
}

TEST_F(SqlEditorCommandsTest, RecentScriptRules)
{
    QStringList files;
    // Twenty-one scripts, one more than the list holds.
    for (int i = 0; i < 21; ++i)
        files << writeFile(QStringLiteral("s%1.sql").arg(i),
                           QByteArray("select ") + QByteArray::number(i));
    const QString gone = path(QStringLiteral("gone.sql"));

    // The same script twice: once in the list, at the front.
    window->loadScriptFile(files[0]);
    window->loadScriptFile(files[1]);
    // Reloading files[0] moves it to the front instead of adding a second entry.
    window->loadScriptFile(files[0]);
    EXPECT_EQ(window->recentScripts().items(), QStringList({files[0], files[1]}));

    // A 21st script drops the oldest.
    for (const QString &file : files)
        window->loadScriptFile(file);
    // The loop loads files 0 to 20 in turn; twenty fit, so the oldest, files[0], is dropped and
    // files[20] leads.
    ASSERT_EQ(window->recentScripts().count(), 20);
    EXPECT_EQ(window->recentScripts().items().first(), files[20]);
    EXPECT_FALSE(window->recentScripts().items().contains(files[0]));
    // Menu entries carry an ampersand number as their accelerator before the path.
    EXPECT_EQ(menu("miRecentScripts")->actions().value(0)->text(),
              QStringLiteral("&1 ") + files[20]);

    // The submenu removes the chosen entry first; the deferred load puts it back in front.
    window->recentScripts().clear();
    window->recentScripts().add(files[3]);
    window->recentScripts().add(gone);
    window->recentScripts().add(files[4]);
    menu("miRecentScripts")->actions()[2]->trigger();
    EXPECT_EQ(window->recentScripts().items(), QStringList({files[4], gone}));
    // The timer's load puts files[3] back in front and shows its text.
    ASSERT_TRUE(flushTimer(timer("timerMRUSQLScripts")));
    EXPECT_EQ(window->recentScripts().items(), QStringList({files[3], files[4], gone}));
    EXPECT_EQ(editor(0)->text(), QStringLiteral("select 3"));

    // A missing file from the submenu is reported once and is gone.
    menu("miRecentScripts")->actions()[2]->trigger();
    ASSERT_TRUE(flushTimer(timer("timerMRUSQLScripts")));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].firstText, QStringLiteral("File does not exist."));
    EXPECT_EQ(messages.shown[0].secondText,
              QStringLiteral("The file (%1) does not exist.").arg(gone));
    // Unlike a failed load, the missing-file message makes no beep.
    EXPECT_FALSE(messages.shown[0].beeped);
    EXPECT_EQ(window->recentScripts().items(), QStringList({files[3], files[4]}));

    // From the toolbar drop-down nothing is removed first, so a missing file stays listed.
    window->recentScripts().add(gone);
    QMenu *popup = menu("popupMRUScripts");
    ASSERT_EQ(popup->actions().size(), 3);
    popup->actions()[0]->trigger();
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(window->recentScripts().items(), QStringList({gone, files[3], files[4]}));
    // Entry 2 is files[4]; the drop-down loads at once, with no timer, and moves it to the front.
    popup->actions()[2]->trigger();
    EXPECT_EQ(window->recentScripts().items(), QStringList({files[4], gone, files[3]}));
    EXPECT_EQ(editor(0)->text(), QStringLiteral("select 4"));

    // Stored with the main window as "Item_%d" values, newest first.
    window->close();
    EXPECT_EQ(store->readString(QStringLiteral("frmMain\\TfrmMain.mruSQLScripts\\Item_0")),
              files[4]);
    EXPECT_EQ(store->readString(QStringLiteral("frmMain\\TfrmMain.mruSQLScripts\\Item_2")),
              files[3]);
    // Three entries, so Item_0 to Item_2 and nothing beyond.
    EXPECT_FALSE(store->hasValue(QStringLiteral("frmMain\\TfrmMain.mruSQLScripts\\Item_3")));
}

} // namespace

/*
 * Drives MainWindow through fake services to test how query windows close: by Ctrl+W, by a tab's
 * close button or context menu, by closeQueryWindow when cell notes changed, and on exit. The
 * fixture owns every fake, so a test can give FakeQuestionService canned answers and read back
 * each question asked and each FakeCommands call. Each fixture test calls shownWindow first, since
 * openPackages and the helpers all go through the window it creates. A last test checks
 * QuestionBox, which shows a question as a QMessageBox and returns the index of the answer chosen.
 */
#include "app/widgets/main_window.h"
#include "core/settings_store.h"
#include "core/shell_helpers.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"
#include "support/fake_query_window.h"
#include "support/fake_question_service.h"
#include "support/main_window_fakes.h"
#include "support/timer_flush.h"
#include "widgetkit/question_box.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

class QueryWindowCloserTest : public ::testing::Test
{
  protected:
    // Builds and shows the main window from the fixture's fakes. With withCommands false,
    // services.commands stays null, which a test uses to see the package offer vanish from the
    // question.
    MainWindow &shownWindow(bool withCommands = true)
    {
        MainWindowServices services;
        services.settings = &store;
        services.messages = &messages;
        services.shell = &shell;
        services.queryWindows = &factory;
        services.packageOpener = &opener;
        services.files = &prompter;
        services.commands = withCommands ? &commands : nullptr;
        services.questions = &questions;
        window = std::make_unique<MainWindow>(services);
        window->show();
        // Runs the window's timerMain through flushTimer before the test goes on, rather than
        // waiting for it to fire.
        flushTimer(window->findChild<QTimer *>(QStringLiteral("timerMain")));
        return *window;
    }

    /// Opens `count` package windows (files that exist, so the fake opener loads them).
    void openPackages(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Files are named p1.rcb, p2.rcb and so on inside the temporary directory. A later
            // check rebuilds the p2.rcb path to compare it with the package offer.
            const QString file = m_dir.filePath(QStringLiteral("p%1.rcb").arg(i + 1));
            // Opening for writing creates the empty file, and because the QFile is a temporary it
            // is closed again at the end of the statement.
            QFile(file).open(QIODevice::WriteOnly);
            window->openPackage(file);
        }
    }

    QTabWidget *pages() const { return window->queryWindowTabs(); }
    QAction *closeAction() const
    {
        return window->findChild<QAction *>(QStringLiteral("actCloseQueryWindow"));
    }
    // Tab captions in tab order, the form in which the renumbering is checked.
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < pages()->count(); ++i)
            out << pages()->tabText(i);
        return out;
    }

    // Members are built in declaration order, so m_dir exists before store takes a path inside it,
    // and it is destroyed last.
    QTemporaryDir m_dir;
    SettingsStore store{m_dir.filePath(QStringLiteral("settings.ini"))};
    FakeMessageService messages;
    FakeDesktopShell desktop;
    // ShellHelpers takes desktop and messages, which are declared above it and so are built first.
    ShellHelpers shell{desktop, messages};
    FakeQueryWindowFactory factory;
    FakePackageOpener opener;
    FakeFilePrompter prompter;
    FakeCommands commands;
    FakeQuestionService questions;
    std::unique_ptr<MainWindow> window; // declared last: destroyed before the services
};

TEST_F(QueryWindowCloserTest, CtrlWTabButtonAndTabMenuCloseTheirWindowAndRenumberTheRest)
{
    shownWindow();
    EXPECT_FALSE(closeAction()->isEnabled());
    EXPECT_EQ(closeAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    openPackages(4);
    // Each QPointer turns null when its window is deleted, which is how the test sees which window
    // a close removed.
    QList<QPointer<FakeQueryWindow>> created(factory.created.begin(), factory.created.end());
    EXPECT_TRUE(closeAction()->isEnabled());

    // Ctrl+W reaches the command from the active window's editor: the fourth window goes.
    pages()->setCurrentIndex(3);
    window->activateWindow();
    // Ctrl+W goes to the editor of the active window, so the test stops here unless the main
    // window really becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    created[3]->editor->setFocus();
    QTest::keyClick(created[3]->editor, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(created[3].isNull());
    EXPECT_EQ(pages()->count(), 3);

    // The close button of the second tab.
    auto *button =
        qobject_cast<QAbstractButton *>(pages()->tabBar()->tabButton(1, QTabBar::RightSide));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(created[1].isNull());
    // After two closes, the windows first numbered 1 and 3 are renumbered 1 and 2, and created[2]
    // now sits at index 1.
    EXPECT_EQ(captions(), QStringList({"Query window 1 (package)", "Query window 2 (package)"}));
    EXPECT_EQ(window->queryWindowAt(1), created[2]);

    // The tab's context menu closes the tab under the mouse, not the active one.
    pages()->setCurrentIndex(1);
    QTabBar *bar = pages()->tabBar();
    const QPoint onFirst = bar->tabRect(0).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onFirst, bar->mapToGlobal(onFirst));
    QApplication::sendEvent(bar, &menuEvent);
    auto *menu = pages()->findChild<QMenu *>(QStringLiteral("popupQueryWindowTab"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Close query window");
    menu->actions()[0]->trigger();
    // Triggering the action directly does not pass through the menu's own click handling, so the
    // popup is hidden explicitly.
    menu->hide();
    EXPECT_TRUE(created[0].isNull());
    EXPECT_FALSE(created[2].isNull());
    EXPECT_EQ(captions(), QStringList({"Query window 1 (package)"}));

    // A new window takes the next number after the ones left.
    window->newQueryWindow({}, {});
    // With one window left, numbered 1, the new window without a package takes number 2.
    EXPECT_EQ(captions(), QStringList({"Query window 1 (package)", "Query window 2"}));
    // No window had changed notes, so none of these closes asked a question.
    EXPECT_TRUE(questions.asked.isEmpty());
}

TEST_F(QueryWindowCloserTest, ChangedNotesAreDiscardedOnlyWhenTheUserSaysSo)
{
    shownWindow();
    // Every window the factory creates gets two data sets with 3 and 4 rows, which reappear in the
    // package offer below.
    factory.setup = [](FakeQueryWindow &w) { w.rowCounts = {3, 4}; };
    openPackages(2);
    QPointer<FakeQueryWindow> changed = factory.created[1];
    changed->notesChanged = true;

    // Each answer, with whether the window must close and which commands run: Cancel and the
    // package command both keep the window, and only discarding closes it.
    const struct {
        const char *answer;
        bool closed;
        QStringList commandCalls;
    } cases[] = {
        {"Cancel", false, {}},
        {"Create Rowcrate &package...", false, {"create"}},
        {"&Discard notes", true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        questions.asked.clear();
        commands.calls.clear();
        // One canned answer per case, because each close is expected to ask exactly once.
        questions.answers = {c.answer};
        EXPECT_EQ(window->closeQueryWindow(1), c.closed);
        ASSERT_EQ(questions.asked.size(), 1);
        const QuestionService::Question &q = questions.asked[0];
        EXPECT_EQ(q.caption, "Close query window");
        EXPECT_EQ(q.text, "The cell notes of \"Query window 2 (package)\" were changed since its "
                          "package was loaded.");
        EXPECT_EQ(q.answers,
                  QStringList({"&Discard notes", "Create Rowcrate &package...", "Cancel"}));
        // cancelAnswer is the index of Cancel among the answers: 2 here with three answers, 1 when
        // only two are offered.
        EXPECT_EQ(q.cancelAnswer, 2);
        EXPECT_EQ(changed.isNull(), c.closed);
        EXPECT_EQ(commands.calls, c.commandCalls);
    }
    // The package offer names the closing window's data sets only.
    const QString package = m_dir.filePath(QStringLiteral("p2.rcb"));
    // Both candidates come from the second window, carry the row counts 3 and 4 set by
    // factory.setup, and point at p2.rcb. Nothing from the first window is offered.
    const QList<DataSetCandidate> offered{{2, 1, 3, package}, {2, 2, 4, package}};
    EXPECT_EQ(commands.candidates, offered);

    // An unchanged window closes without a question.
    questions.asked.clear();
    // Window 0 never had notesChanged set, so it closes without asking and the tab widget ends up
    // empty.
    EXPECT_TRUE(window->closeQueryWindow(0));
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_EQ(pages()->count(), 0);
}

TEST_F(QueryWindowCloserTest, WithoutThePackageCommandOnlyDiscardOrCancelIsOffered)
{
    shownWindow(false);
    openPackages(1);
    factory.created[0]->notesChanged = true;
    questions.answers = {"Cancel"};
    EXPECT_FALSE(window->closeQueryWindow(0));
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked[0].answers, QStringList({"&Discard notes", "Cancel"}));
    // Without the package command Cancel moves to index 1, right after the discard answer.
    EXPECT_EQ(questions.asked[0].cancelAnswer, 1);
    questions.answers = {"&Discard notes"};
    EXPECT_TRUE(window->closeQueryWindow(0));
}

TEST_F(QueryWindowCloserTest, ExitAsksForEveryChangedWindowAndStopsAtCancel)
{
    shownWindow();
    openPackages(3);
    factory.created[0]->notesChanged = true;
    factory.created[2]->notesChanged = true;

    // Closing the main window: the first question answered, the second cancelled.
    questions.answers = {"&Discard notes", "Cancel"};
    window->close();
    EXPECT_EQ(questions.asked.size(), 2);
    EXPECT_TRUE(window->isVisible());
    // All three tabs remain, including the first, whose notes were already discarded.
    EXPECT_EQ(pages()->count(), 3);

    // "Exit" asks the same way; both discarded, everything goes.
    questions.asked.clear();
    questions.answers = {"&Discard notes", "&Discard notes"};
    // actExit asks the same two questions. With both answered by discarding, every tab closes and
    // the window hides.
    window->findChild<QAction *>(QStringLiteral("actExit"))->trigger();
    EXPECT_EQ(questions.asked.size(), 2);
    EXPECT_EQ(pages()->count(), 0);
    EXPECT_FALSE(window->isVisible());
}

TEST(QuestionBox, ShowsTheAnswersAsButtonsAndEscapeGivesTheCancelAnswer)
{
    QuestionBox box;
    QuestionService::Question question;
    question.caption = "Close query window";
    question.text = "Notes changed.";
    question.detail = "Discard them?";
    question.answers = {"&Discard", "&Keep", "Cancel"};
    question.cancelAnswer = 2;

    QStringList buttons;
    QString title;
    QString shownText;
    // The presenter receives the built QMessageBox instead of it being run modally, so the test
    // can read it and press a button itself.
    box.setPresenter([&](QMessageBox &shown) {
        title = shown.windowTitle();
        shownText = shown.text() + "|" + shown.informativeText();
        buttons.clear();
        for (QAbstractButton *b : shown.buttons())
            buttons << b->text();
        // The first answer is expected to be the default button.
        EXPECT_EQ(shown.defaultButton()->text(), "&Discard");
        for (QAbstractButton *b : shown.buttons()) {
            if (b->text() == "&Keep")
                b->click();
        }
    });
    // Clicking &Keep gives 1, its index in question.answers.
    EXPECT_EQ(box.ask(question), 1);
    EXPECT_EQ(title, "Close query window");
    EXPECT_EQ(shownText, "Notes changed.|Discard them?");
    EXPECT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons.contains("&Keep"));

    // Escape closes the box through its escape button: the cancel answer.
    box.setPresenter([](QMessageBox &shown) {
        shown.show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&shown, &escape);
    });
    EXPECT_EQ(box.ask(question), 2);
}

} // namespace

// "Close query window" on the real viewer: the window, its views and its table folder go; cell
// notes changed since the load are not lost without a question.

#include "query/widgets/notes_panel.h"
#include "support/viewer_harness.h"

#include <QAction>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Column indexes of fruitTable, in the order its fields are set.
enum Field { Name, Qty, Ident };

MemoryTable fruitTable(const QStringList &names)
{
    MemoryTable t;
    t.setFields({FieldDef::of("name", FieldType::String, 20),
                 FieldDef::of("qty", FieldType::Integer),
                 FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    for (int i = 0; i < names.size(); ++i) {
        const qsizetype r = t.appendRow();
        t.setText(r, Name, names[i]);
        // Quantities are 10, 20 and 30, so the three rows sum to 60, the total the queries below
        // expect.
        t.setInt(r, Qty, (i + 1) * 10);
        // Identifiers run 1, 2, 3 in list order, which is how the package notes address rows.
        t.setInt(r, Ident, i + 1);
    }
    return t;
}

class CloseQueryWindowE2eTest : public ViewerHarness
{
  protected:
    QString sample()
    {
        const MemoryTable fruit = fruitTable({"pear", "apple", "fig"});
        // The one note is on identifier 2, apple's row, in the name column. The notes editor later
        // shows it as "the apple", without the CR LF.
        return writeTablePackage(QStringLiteral("fruit.rcb"), fruit,
                                 {{2, Name, QStringLiteral("the apple\r\n")}});
    }

    QPlainTextEdit *notesEditor(QueryWindow *w) const
    {
        return w->findChild<QPlainTextEdit *>(QStringLiteral("mmRowNotes"));
    }

    void triggerClose() const
    {
        main->findChild<QAction *>(QStringLiteral("actCloseQueryWindow"))->trigger();
    }

    /// Runs a query that never ends through "Run query" and does `act` once its progress
    /// dialog is up, as a user who gave up waiting would.
    void runRunawayQueryAnd(QueryWindow *w, const std::function<void()> &act)
    {
        // The recursive CTE has no stop condition, so the count never finishes and the query runs
        // until it is stopped.
        w->sqlEditorControl()->setText(
            QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) "
                           "SELECT count(*) FROM r, ds1"));
        bool acted = false;
        // The triggered run below does not return until the query has ended. The user's action
        // therefore comes from this timer, which fires while the run lets events through.
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto *dialog =
                w ? w->findChild<QProgressDialog *>(QStringLiteral("dlgQueryProgress")) : nullptr;
            // acted keeps the action to a single call, and the dialog must be visible, not merely
            // created.
            if (acted || !dialog || !dialog->isVisible())
                return;
            acted = true;
            act();
        });
        user.start();
        main->findChild<QAction *>(QStringLiteral("actRunQuery"))->trigger();
        user.stop();
        // Fails when the progress dialog never became visible, so the action was never taken.
        EXPECT_TRUE(acted);
    }
};

TEST_F(CloseQueryWindowE2eTest, ClosingFreesTheWindowItsViewsAndItsTableFolder)
{
    start();
    const QString file = sample();
    QPointer<QueryWindow> first = openWindow(file);
    QPointer<QueryWindow> second = openWindow(file);
    ASSERT_TRUE(first && second);
    // Each window has its own table folder. Both must exist before the close for the later checks
    // to mean anything.
    const QString firstFolder = first->tableStore()->tableFolder();
    const QString secondFolder = second->tableStore()->tableFolder();
    ASSERT_TRUE(QDir(firstFolder).exists());
    ASSERT_TRUE(QDir(secondFolder).exists());
    // A guarded pointer to the second window's first results view, so the test can see that the
    // view is freed along with its window.
    QPointer<ResultsView> view = second->dataSet(1)->view;

    triggerClose(); // the active, second window
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(view.isNull());
    EXPECT_FALSE(QDir(secondFolder).exists());
    EXPECT_TRUE(QDir(firstFolder).exists());
    // Only the first window's tab is left.
    EXPECT_EQ(main->queryWindowTabs()->count(), 1);

    // The first window still works: local SQL over its own store.
    first->sqlEditorControl()->setText(QStringLiteral("SELECT sum(qty) AS total FROM ds1"));
    first->runQuery();
    ASSERT_TRUE(first->dataSet(2));
    // The sum of 10, 20 and 30. The query result becomes data set 2 of the window.
    EXPECT_EQ(first->dataSet(2)->table->displayText(0, 0), "60");

    triggerClose();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(QDir(firstFolder).exists());
    // No note was changed, so neither close asked a question or showed a message.
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(CloseQueryWindowE2eTest, ANoteTypedSinceTheLoadIsKeptUntilTheUserDiscardsIt)
{
    start();
    QPointer<QueryWindow> w = openWindow(sample());
    ASSERT_TRUE(w);
    ResultsView *fruit = w->dataSet(1)->view;
    EXPECT_FALSE(w->notesChangedSinceLoad());

    // A note typed and then erased again leaves nothing changed.
    clickGridCell(fruit, 0, Qty);
    // Typing into the notes editor marks the notes as changed.
    typeInto(notesEditor(w), QStringLiteral("x"));
    EXPECT_TRUE(w->notesChangedSinceLoad());
    sendKeyTo(notesEditor(w), Qt::Key_Backspace);
    // The change is judged by content against the loaded state, not by the edits made: after
    // Backspace the note equals the load again.
    EXPECT_FALSE(w->notesChangedSinceLoad());
    triggerClose();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(questions.asked.isEmpty());

    // The package's own note changed: asked, kept on Cancel, closed on discard.
    w = openWindow(sample());
    fruit = w->dataSet(1)->view;
    // Row 1 is apple, identifier 2, the row the package note is on.
    clickGridCell(fruit, 1, Name);
    ASSERT_EQ(notesEditor(w)->toPlainText(), "the apple");
    typeInto(notesEditor(w), QStringLiteral("!"));
    const QString folder = w->tableStore()->tableFolder();

    // The scripted answer given to the next question.
    questions.answers = {QStringLiteral("Cancel")};
    triggerClose();
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked[0].text, "The cell notes of \"Query window 1 (package)\" were "
                                       "changed since its package was loaded.");
    // Cancel keeps the window open and the typed text intact.
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(notesEditor(w)->toPlainText().contains(QLatin1Char('!')));

    questions.answers = {QStringLiteral("&Discard notes")};
    triggerClose();
    // The second close asks again, and discarding the notes frees the window and removes its table
    // folder.
    EXPECT_EQ(questions.asked.size(), 2);
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(CloseQueryWindowE2eTest, ClosingTheTabDuringARunawayQueryStopsItThenCloses)
{
    start();
    const QString file = sample();
    QPointer<QueryWindow> first = openWindow(file);
    QPointer<QueryWindow> busy = openWindow(file);
    ASSERT_TRUE(first && busy);
    const QString folder = busy->tableStore()->tableFolder();

    // The modal dialog keeps clicks off the tab bar; the request arrives as the tab's close
    // button sends it.
    runRunawayQueryAnd(busy, [&] { Q_EMIT main->queryWindowTabs()->tabCloseRequested(1); });
    EXPECT_FALSE(busy.isNull()) << "not freed under the running query";
    // The close takes place only once the pending events have been handled.
    QCoreApplication::processEvents();
    EXPECT_TRUE(busy.isNull());
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(main->queryWindowTabs()->count(), 1);
    // Stopping the query for the close shows no message.
    EXPECT_TRUE(messages.shown.isEmpty());

    // The other window was left alone and still runs queries.
    first->sqlEditorControl()->setText(QStringLiteral("SELECT sum(qty) AS total FROM ds1"));
    first->runQuery();
    ASSERT_TRUE(first->dataSet(2));
    // The remaining window still sums its own quantities to 60.
    EXPECT_EQ(first->dataSet(2)->table->displayText(0, 0), "60");
}

TEST_F(CloseQueryWindowE2eTest, ClosingTheViewerDuringARunawayQueryStopsItThenCloses)
{
    start();
    QPointer<QueryWindow> busy = openWindow(sample());
    ASSERT_TRUE(busy);
    const QString folder = busy->tableStore()->tableFolder();
    // The viewer's own close request arrives while the query runs.
    runRunawayQueryAnd(busy, [&] { main->close(); });
    EXPECT_TRUE(main->isVisible()) << "the close waits for the query to end";
    QCoreApplication::processEvents();
    // After the pending events run, the viewer closes, the busy window is freed and its folder is
    // removed.
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(busy.isNull());
    EXPECT_FALSE(QDir(folder).exists());
}

} // namespace

// The viewer as main() assembles it: the real main window, package opener and query windows,
// with only the message boxes, the password prompt, the file dialog and the desktop replaced.

#include "app/widgets/main_window.h"
#include "app/widgets/package_open_controller.h"
#include "core/settings_store.h"
#include "core/shell_helpers.h"
#include "packages/package_writer.h"
#include "packages/table_store.h"
#include "packages/widgets/password_dialog.h"
#include "query/data_set_table_model.h"
#include "query/widgets/notes_panel.h"
#include "query/widgets/query_window.h"
#include "query/widgets/results_view.h"
#include "sqleditor/widgets/sql_lexer.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"
#include "support/main_window_fakes.h"
#include "support/package_fixtures.h"
#include "support/paint_check.h"
#include "support/scoped_temp_path.h"
#include "support/timer_flush.h"
#include "widgetkit/package_load_progress_dialog.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/sql_editor_defaults.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the heap in use (GCC ships no header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Field positions in fruitTable, used wherever a field number is wanted: Name 0, Qty 1, Ident 2.
enum Field { Name, Qty, Ident };

// Counts the entries of /proc/self/fd, one for each descriptor the process holds open (Linux
// only); the count is compared before and after a run, so the directory listing itself affects
// both sides alike.
int openFileCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System |
                                                               QDir::NoDotAndDotDot)
                   .size());
}

/// Heap bytes in use: what a leak makes grow, unlike the resident size, which keeps freed
/// pages the allocator holds for reuse.
qint64 heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator keeps its own books; freed blocks waiting in its quarantine
    // are not counted as in use.
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    // In glibc's mallinfo2, uordblks is the bytes handed out from the arena and hblkhd the bytes
    // in separately mapped large blocks; their sum is what the program holds.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
#endif
}

/// name, qty and identifiers 1..n.
MemoryTable fruitTable(const QStringList &names)
{
    // Row i gets qty (i + 1) × 10 and identifier i + 1, so pear, apple and fig get 10, 20 and 30
    // and ids 1, 2 and 3.
    MemoryTable t;
    t.setFields({FieldDef::of("name", FieldType::String, 20),
                 FieldDef::of("qty", FieldType::Integer),
                 FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    for (int i = 0; i < names.size(); ++i) {
        const qsizetype r = t.appendRow();
        t.setText(r, Name, names[i]);
        t.setInt(r, Qty, (i + 1) * 10);
        t.setInt(r, Ident, i + 1);
    }
    return t;
}

// Hidden tabs stay in the list with a " [hidden]" mark, so their visibility is compared too.
QStringList tabTexts(const QTabWidget *tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i) + (tabs->isTabVisible(i) ? "" : " [hidden]");
    return out;
}

// One "caption | row count" line for each navigator entry, taken from its first two columns.
QStringList navigatorOf(const QueryWindow &w)
{
    QStringList out;
    const auto *list = w.findChild<QTreeWidget *>(QStringLiteral("lvNavigator"));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0) + " | " + list->topLevelItem(i)->text(1);
    return out;
}

// A whole keystroke: the ShortcutOverride is ignored first so that only a handler can accept it,
// then comes the press and the release, as a real key reaches a focused widget.
void sendKey(QWidget *target, int key, const QString &text = {})
{
    QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier, text);
    override.ignore();
    QApplication::sendEvent(target, &override);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Qt key codes for letters are the uppercase ones, so the code comes from c.toUpper() while the
// text keeps c itself.
void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text)
        sendKey(target, c.toUpper().unicode(), QString(c));
}

// Press and release at one point in viewport coordinates, each with the matching global position.
void click(QWidget *viewport, const QPoint &at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

// columnOfField finds where the field is shown, because the model's columns need not follow field
// order; scrollTo brings the cell into the viewport so its rectangle can be clicked.
void clickCell(ResultsView *view, int row, int field)
{
    QTableView *grid = view->grid();
    const QModelIndex index = view->model()->index(row, view->model()->columnOfField(field));
    grid->scrollTo(index);
    click(grid->viewport(), grid->visualRect(index).center());
}

class OpenPackageE2eTest : public ::testing::Test
{
  protected:
    OpenPackageE2eTest()
    {
        // The presenter replaces the modal show: each prompt takes the next queued answer, and
        // nullopt or an empty queue returns Rejected, as a cancel would.
        passwordDialog.setPresenter([this](PasswordDialog &shown) {
            ++passwordPrompts;
            const std::optional<QString> answer =
                passwordAnswers.isEmpty() ? std::nullopt : passwordAnswers.takeFirst();
            if (!answer)
                return int(QDialog::Rejected);
            shown.passwordEdit()->setText(*answer);
            return int(QDialog::Accepted);
        });
        // The query windows share the fixture's store, message service, lexer and progress dialog;
        // temp-file registration does nothing here.
        QueryWindow::Services query;
        query.settings = &store;
        query.messages = &messages;
        query.lexer = &lexer;
        query.registerTempFile = [](const QString &) {};
        query.loadProgress = &loadProgress;
        factory = std::make_unique<QueryWindow::Factory>(query);
    }

    ~OpenPackageE2eTest() override
    {
        // Closes the windows while the factory, lexer and store they use still exist.
        if (main)
            main->closeAllQueryWindows();
    }

    /// The main window shown, its start-up prompt answered with `startupFile` (empty: cancelled).
    MainWindow &start(const QString &startupFile = {})
    {
        MainWindowServices services;
        services.settings = &store;
        services.messages = &messages;
        services.shell = &shell;
        services.files = &files;
        services.packageOpener = &opener;
        services.queryWindows = factory.get();
        // The answer is queued before the window exists, because the start-up prompt is asked when
        // timerMain fires below.
        if (!startupFile.isEmpty())
            files.packageAnswers = {startupFile};
        main = std::make_unique<MainWindow>(services);
        main->show();
        EXPECT_TRUE(flushTimer(main->findChild<QTimer *>(QStringLiteral("timerMain"))));
        // Lets work posted by the open finish before the test looks.
        QCoreApplication::processEvents();
        return *main;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString writePackage(const QString &name, const std::vector<PackageDataSetInput> &inputs,
                         const QString &comments = {}, const QString &password = {})
    {
        PackageWriteOptions options;
        options.outputPath = path(name);
        options.comments = comments;
        // No password gives an empty byte array.
        options.password = password.toUtf8();
        auto tables = TableStore::create();
        const PackageWriter::Result written =
            PackageWriter().write(inputs, options, *tables, [](const QString &) {});
        EXPECT_TRUE(written.success) << written.errorText.toStdString();
        return options.outputPath;
    }

    /// Two data sets: fruit (3 rows, a cell note on "apple") and veg (2 rows).
    QString writeSample(const QString &name, const QString &password = {})
    {
        const MemoryTable fruit = fruitTable({"pear", "apple", "fig"});
        const MemoryTable veg = fruitTable({"leek", "kale"});
        std::vector<PackageDataSetInput> inputs(2);
        inputs[0].table = &fruit;
        inputs[0].sql = QStringLiteral("SELECT * FROM fruit");
        // Keyed by row identifier 2 (apple) and the name field; the trailing line break does not
        // show in the notes box later.
        inputs[0].cellNotes = {{2, Name, QStringLiteral("the apple\r\n")}};
        inputs[1].table = &veg;
        inputs[1].sql = QStringLiteral("SELECT * FROM veg");
        // The two comment lines become the editor's opening comment block.
        return writePackage(name, inputs, QStringLiteral("Stock list\nweek 12"), password);
    }

    QueryWindow *activeWindow() const
    {
        return qobject_cast<QueryWindow *>(main->activeQueryWindow());
    }

    /// After a road that filled a window, every widget on screen paints: none is left with
    /// its updates switched off by a repaint suspension.
    void expectEverythingPaints(const char *road) const
    {
        // Pending paints and posted work run first, so the check sees any suspension that is still
        // in force.
        QCoreApplication::processEvents();
        EXPECT_EQ(widgetsThatCannotPaint(main.get()).join(QStringLiteral(", ")).toStdString(), "")
            << road;
    }

    /// Drops `file` on the main window as a file manager would and lets the deferred open run.
    void dropOnWindow(const QString &file)
    {
        QMimeData data;
        // A local file URL, as a file manager puts on a drag.
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = main->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main.get(), &enter);
        // The drop is sent only after the enter was accepted, as in a real drag.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main.get(), &dropped);
        ASSERT_TRUE(dropped.isAccepted());
        // The open runs after the drop returns, so the event loop must turn once.
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_dir;
    // Built from m_dir, which is declared just above it and so already exists.
    SettingsStore store{m_dir.filePath(QStringLiteral("settings.ini"))};
    FakeMessageService messages;
    FakeDesktopShell desktop;
    ShellHelpers shell{desktop, messages};
    FakeFilePrompter files;
    PasswordDialog passwordDialog;
    QList<std::optional<QString>> passwordAnswers;
    int passwordPrompts = 0;
    PackageOpenController opener{
        messages, [this](QByteArray &password) { return passwordDialog.prompt(password); }};
    SqlLexer lexer;
    PackageLoadProgressDialog loadProgress;
    std::unique_ptr<QueryWindow::Factory> factory;
    std::unique_ptr<MainWindow> main; // destroyed before everything it uses
};

TEST_F(OpenPackageE2eTest, StartupPromptOpensAPackageWithEveryPartAndRunsLocalSqlOnF5)
{
    const QString file = writeSample(QStringLiteral("stock.rcb"));
    // A stored recent list, read when the window starts, so the opened file can be seen going in
    // front of it.
    store.writeRecentList(QStringLiteral("frmMain\\TfrmMain.mruPackages"),
                          {path(QStringLiteral("older.rcb"))});
    MainWindow &window = start(file);

    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(passwordPrompts, 0);
    expectEverythingPaints("package opened");
    ASSERT_EQ(tabTexts(window.queryWindowTabs()), QStringList{"Query window 1 (package)"});
    QueryWindow *w = activeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(window.recentPackages().items(), QStringList({file, path("older.rcb")}));
    EXPECT_TRUE(window.findChild<QAction *>(QStringLiteral("actRunQuery"))->isEnabled());

    const auto *results = w->findChild<QTabWidget *>(QStringLiteral("pgcResults"));
    // Data set tabs start with a space; the Messages tab exists but stays hidden until needed.
    EXPECT_EQ(tabTexts(results), QStringList({" Data set 1 (package)", " Data set 2 (package)",
                                              " Messages [hidden]"}));
    EXPECT_EQ(results->currentIndex(), 0);
    EXPECT_EQ(navigatorOf(*w),
              QStringList({"Data set 1 (package) | 3", "Data set 2 (package) | 2"}));
    EXPECT_EQ(w->dataSet(2)->view->sqlText(), "SELECT * FROM veg");
    // The package comments appear wrapped in a comment block, with each line indented by a tab.
    EXPECT_EQ(w->sqlEditorControl()->text(), "/*\n\tStock list\n\tweek 12\n*/");
    const QTreeWidget *outline = w->notesPanel()->outlineTree();
    ASSERT_EQ(outline->topLevelItemCount(), 1);
    // The one noted row gives one outline node, captioned "Note 1".
    EXPECT_EQ(outline->topLevelItem(0)->child(0)->text(0), "Note 1");

    // F5 in the editor runs the block at the caret, not the comment block above it.
    QsciScintilla *editor = w->sqlEditorControl();
    editor->append(QStringLiteral("\n\nSELECT name, qty\nFROM ds1\nWHERE qty > 10\n\nSELECT 1"));
    // Blank lines separate the blocks; the caret is on "FROM ds1", so the three-line query runs,
    // and its WHERE keeps apple (qty 20) and fig (30), 2 rows with apple first.
    editor->setCursorPosition(6, 3);
    sendKey(editor, Qt::Key_F5);
    EXPECT_EQ(navigatorOf(*w).last(), "Data set (local SQL) | 2");
    // The local result is data set 3, after the two from the package.
    ResultsView *local = w->dataSet(3)->view;
    EXPECT_EQ(local->memData().displayText(0, 0), "apple");
    EXPECT_EQ(results->tabText(results->currentIndex()), "Data set (local SQL)");
    expectEverythingPaints("local query");

    // "Run query" from the menu takes the new caret's block and replaces the result.
    editor->setCursorPosition(10, 0);
    window.findChild<QAction *>(QStringLiteral("actRunQuery"))->trigger();
    // Still three entries, because the local result is replaced rather than added; its count drops
    // from 2 to 1.
    EXPECT_EQ(navigatorOf(*w).count(), 3);
    EXPECT_EQ(navigatorOf(*w).last(), "Data set (local SQL) | 1");
    EXPECT_TRUE(
        window.findChild<QAction *>(QStringLiteral("actCreateResultsSetPackage"))->isEnabled());
    expectEverythingPaints("second local query");

    // A failing statement: the engine's error on the Messages tab, which must paint too.
    editor->setText(QStringLiteral("SELECT * FROM nowhere"));
    sendKey(editor, Qt::Key_F5);
    // The failure switches to the Messages tab, which is now shown.
    EXPECT_EQ(results->currentWidget()->objectName(), "tabMessages");
    EXPECT_EQ(w->findChild<QTextEdit *>(QStringLiteral("mmMessages"))->toPlainText(),
              "no such table: nowhere");
    expectEverythingPaints("failed local query");
}

TEST_F(OpenPackageE2eTest, ANoteTypedOnACellStaysWithItAndAppearsInTheOutline)
{
    start(writeSample(QStringLiteral("stock.rcb")));
    QueryWindow *w = activeWindow();
    ASSERT_NE(w, nullptr);
    ResultsView *fruit = w->dataSet(1)->view;
    QPlainTextEdit *notes = w->findChild<QPlainTextEdit *>(QStringLiteral("mmRowNotes"));
    QTreeWidget *outline = w->notesPanel()->outlineTree();

    // Row 2 is fig, identifier 3; its note box starts empty.
    clickCell(fruit, 2, Qty); // fig
    ASSERT_EQ(fruit->currentRowIdentifier(), 3);
    EXPECT_TRUE(notes->toPlainText().isEmpty());
    typeText(notes, QStringLiteral("ripe"));
    // Return arrives as "\r" and is stored as a line break, as the later "ripe\nsoon" shows.
    sendKey(notes, Qt::Key_Return, QStringLiteral("\r"));
    typeText(notes, QStringLiteral("soon"));
    // The noted cell carries the hint mark under the model's HintMarkRole.
    EXPECT_TRUE(fruit->model()
                    ->data(fruit->model()->index(2, fruit->model()->columnOfField(Qty)),
                           DataSetTableModel::HintMarkRole)
                    .toBool());

    // The note box follows the current cell: apple shows its packaged note, pear none, and fig the
    // new one.
    clickCell(fruit, 1, Name);
    EXPECT_EQ(notes->toPlainText(), "the apple");
    clickCell(fruit, 0, Name);
    EXPECT_TRUE(notes->toPlainText().isEmpty());
    clickCell(fruit, 2, Qty);
    EXPECT_EQ(notes->toPlainText(), "ripe\nsoon");

    // Two rows with notes now; clicking the new one's node brings its cell back.
    ASSERT_EQ(outline->topLevelItemCount(), 2);
    // Moving to pear first means the node click has to bring the fig cell back.
    clickCell(fruit, 0, Name);
    QTreeWidgetItem *item = outline->topLevelItem(1);
    item->setExpanded(true);
    QTreeWidgetItem *node = item->child(0);
    click(outline->viewport(), outline->visualItemRect(node).center());
    EXPECT_EQ(fruit->currentRowIdentifier(), 3);
    EXPECT_EQ(fruit->selectedColumn(), Qty);
    EXPECT_EQ(notes->toPlainText(), "ripe\nsoon");

    // The note belongs to the first data set only.
    w->findChild<QTabWidget *>(QStringLiteral("pgcResults"))->setCurrentIndex(1);
    EXPECT_EQ(outline->topLevelItemCount(), 0);
}

TEST_F(OpenPackageE2eTest, AnEncryptedPackageAsksForItsPasswordOncePerRun)
{
    const QString password = QStringLiteral("kale & leek");
    const QString file = writeSample(QStringLiteral("locked.rcb"), password);
    passwordAnswers = {password};
    MainWindow &window = start(file);
    // The same file opened again in the same run.
    window.openPackage(file);

    // One prompt for two opens: the second open reuses the password given for the first.
    EXPECT_EQ(passwordPrompts, 1);
    EXPECT_TRUE(messages.shown.isEmpty());
    expectEverythingPaints("encrypted package opened twice");
    EXPECT_EQ(tabTexts(window.queryWindowTabs()),
              QStringList({"Query window 1 (package)", "Query window 2 (package)"}));
    for (int i = 0; i < 2; ++i) {
        auto *w = qobject_cast<QueryWindow *>(window.queryWindowAt(i));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(navigatorOf(*w),
                  QStringList({"Data set 1 (package) | 3", "Data set 2 (package) | 2"}));
    }
    // Listed once, though opened twice.
    EXPECT_EQ(window.recentPackages().items(), QStringList{file});
}

TEST_F(OpenPackageE2eTest, RefusedPackagesOpenNoWindowAndLeaveTheRecentListAlone)
{
    const QString locked = writeSample(QStringLiteral("locked.rcb"), QStringLiteral("right"));
    // A zip holding only a "readme" entry and no summary.
    const QString noSummary = path(QStringLiteral("plain.zip"));
    {
        ZipArchiveWriter zip;
        ASSERT_TRUE(zip.create(noSummary, {}, 2).ok());
        ASSERT_TRUE(zip.addData(QStringLiteral("readme"), "not a package").ok());
        ASSERT_TRUE(zip.close().ok());
    }
    const struct {
        const char *label;
        QString file;
        std::optional<QString> answer;
        int prompts;
        // The text after the fixed message; it is empty for the file with no summary.
        QString reason;
    } cases[] = {
        {"wrong password", locked, QStringLiteral("wrong"), 1, "Wrong password entered."},
        {"cancelled", locked, std::nullopt, 1, "Wrong password entered."},
        {"no summary", noSummary, std::nullopt, 0, ""},
    };
    MainWindow &window = start();
    window.recentPackages().add(path(QStringLiteral("older.rcb")));
    for (const auto &c : cases) {
        messages.shown.clear();
        passwordPrompts = 0;
        // A one-element queue; nullopt in it makes the presenter reject, as a cancel would.
        passwordAnswers = {c.answer};
        window.openPackage(c.file);

        EXPECT_EQ(passwordPrompts, c.prompts) << c.label;
        ASSERT_EQ(messages.shown.size(), 1) << c.label;
        EXPECT_EQ(messages.shown[0].firstText, "Error opening package file.") << c.label;
        EXPECT_EQ(messages.shown[0].secondText,
                  QStringLiteral("Opening the file (%1) raised the following error: %2")
                      .arg(c.file, c.reason))
            << c.label;
        // These refusals beep, unlike the missing-script report.
        EXPECT_TRUE(messages.shown[0].beeped) << c.label;
        EXPECT_EQ(window.queryWindowTabs()->count(), 0) << c.label;
        // A file that failed to open never reaches the recent list.
        EXPECT_EQ(window.recentPackages().items(), QStringList{path(QStringLiteral("older.rcb"))})
            << c.label;
    }
}

TEST_F(OpenPackageE2eTest, ADamagedSecondTableKeepsTheFirstDataSetUsable)
{
    const QString file = path(QStringLiteral("damaged.rcb"));
    {
        const MemoryTable fruit = fruitTable({"pear", "apple", "fig"});
        auto tables = TableStore::create();
        // A real table file for data set 1, made with TableStore and copied into the archive.
        ASSERT_TRUE(tables->createTableFrom(QStringLiteral("ds1"), fruit));
        // closeAll runs before addFile reads the table's file.
        tables->closeAll();
        ZipArchiveWriter zip;
        ASSERT_TRUE(zip.create(file, {}, 2).ok());
        ASSERT_TRUE(zip.addFile(QStringLiteral("ds1.nx1"), tables->tablePath("ds1")).ok());
        // ds2's entry is 4096 bytes of filler rather than a table.
        ASSERT_TRUE(zip.addData(QStringLiteral("ds2.nx1"), QByteArray(4096, 'z')).ok());
        // The summary lists both data sets, ids 0 and 1.
        ASSERT_TRUE(zip.addData("summary", RecordStream::write(summaryWithIds({0, 1}))).ok());
        ASSERT_TRUE(zip.close().ok());
    }
    MainWindow &window = start();
    window.recentPackages().add(path(QStringLiteral("older.rcb")));
    window.openPackage(file);

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].firstText, "Error opening data file.");
    // The message gives the file name, a space and two CRLFs, then "Error: " and the engine's
    // text, which must not be empty.
    const QString prefix = "File name: " + file + " \r\n\r\nError: ";
    EXPECT_TRUE(messages.shown[0].secondText.startsWith(prefix))
        << messages.shown[0].secondText.toStdString();
    EXPECT_GT(messages.shown[0].secondText.size(), prefix.size());
    // Though only partly loaded, the file still goes in front of the recent list.
    EXPECT_EQ(window.recentPackages().items().first(), file);
    EXPECT_EQ(tabTexts(window.queryWindowTabs()), QStringList{"Query window 1 (package)"});
    expectEverythingPaints("damaged second table");

    QueryWindow *w = activeWindow();
    ASSERT_NE(w, nullptr);
    const auto *results = w->findChild<QTabWidget *>(QStringLiteral("pgcResults"));
    // Only data set 1 gets a tab.
    EXPECT_EQ(tabTexts(results), QStringList({" Data set 1 (package)", " Messages [hidden]"}));
    EXPECT_EQ(results->currentIndex(), 0);
    EXPECT_EQ(w->dataSet(1)->view->memData().displayText(2, Name), "fig");

    w->sqlEditorControl()->setText(QStringLiteral("SELECT sum(qty) AS total FROM ds1"));
    sendKey(w->sqlEditorControl(), Qt::Key_F5);
    EXPECT_EQ(navigatorOf(*w).last(), "Data set (local SQL) | 1");
    // The total over the surviving table: 10 + 20 + 30 = 60.
    EXPECT_EQ(w->dataSet(2)->view->memData().displayText(0, 0), "60");
    expectEverythingPaints("local query after a damaged load");
}

TEST_F(OpenPackageE2eTest, APackageDroppedOnTheWindowOpensAndPaints)
{
    const QString file = writeSample(QStringLiteral("dropped.rcb"));
    MainWindow &window = start();
    // dropOnWindow asserts that both the enter and the drop were accepted.
    dropOnWindow(file);

    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(tabTexts(window.queryWindowTabs()), QStringList{"Query window 1 (package)"});
    ASSERT_NE(activeWindow(), nullptr);
    EXPECT_EQ(navigatorOf(*activeWindow()),
              QStringList({"Data set 1 (package) | 3", "Data set 2 (package) | 2"}));
    expectEverythingPaints("package dropped");
}

TEST_F(OpenPackageE2eTest, TwelveDataSetsKeepTheirNumbersWhateverTheSummaryOrder)
{
    // One row per data set for ds1, two for ds2, ...: a tab holding the wrong table shows it.
    const int order[] = {11, 2, 9, 0, 10, 1, 3, 8, 4, 7, 5, 6};
    // tables[id] gets id + 1 rows, each named "ds<id + 1> row <r + 1>".
    std::vector<MemoryTable> tables(12);
    std::map<int, const MemoryTable *> byId;
    MemoryTable summary = PackageTables::makeSummaryTable();
    for (const int id : order) {
        QStringList names;
        for (int r = 0; r <= id; ++r)
            names << QStringLiteral("ds%1 row %2").arg(id + 1).arg(r + 1);
        tables[id] = fruitTable(names);
        // byId maps each summary id to its table for writeRawPackage.
        byId[id] = &tables[id];
        const qsizetype r = summary.appendRow();
        // Summary rows hold the id in column 0, the notes in 1 and the SQL in 2, written in the
        // shuffled order.
        summary.setInt(r, 0, id);
        summary.setText(r, 1, QStringLiteral("notes %1").arg(id));
        summary.setText(r, 2, QStringLiteral("SELECT %1").arg(id));
    }
    const QString file = path(QStringLiteral("twelve.rcb"));
    writeRawPackage(file, summary, byId);

    start(file);
    EXPECT_TRUE(messages.shown.isEmpty());
    QueryWindow *w = activeWindow();
    ASSERT_NE(w, nullptr);
    const QStringList entries = navigatorOf(*w);
    ASSERT_EQ(entries.size(), 12);
    for (int n = 1; n <= 12; ++n) {
        // Data set n shows id n − 1 and so has n rows, whatever the summary order.
        EXPECT_EQ(entries[n - 1], QStringLiteral("Data set %1 (package) | %1").arg(n));
        const ResultsView *view = w->dataSet(n)->view;
        EXPECT_EQ(view->sqlText(), QStringLiteral("SELECT %1").arg(n - 1));
        EXPECT_EQ(view->dataSetNotes(), QStringLiteral("notes %1").arg(n - 1));
        EXPECT_EQ(view->memData().displayText(0, Name), QStringLiteral("ds%1 row 1").arg(n));
    }

    // ds10 has 10 rows and ds12 has 12; a join with no condition pairs every row, giving 120,
    // shown in data set 13.
    w->sqlEditorControl()->setText(QStringLiteral("SELECT count(*) FROM ds10 JOIN ds12"));
    sendKey(w->sqlEditorControl(), Qt::Key_F5);
    EXPECT_EQ(w->dataSet(13)->view->memData().displayText(0, 0), "120");
}

} // namespace

// A summary that names no data set column is no package: the load's error names the column,
// and no empty query window is left behind.
TEST_F(OpenPackageE2eTest, ASummaryWithoutDatasetidOpensNoWindowAndNamesTheColumn)
{
    // A one-row table under id 0, written with each bad summary.
    const MemoryTable fruit = fruitTable({"pear"});
    const struct {
        const char *label;
        QByteArray summary;
    } cases[] = {
        {"random bytes", noiseBytes(4000)},
        {"notes stream", RecordStream::write(PackageTables::makeNotesTable())},
    };
    MainWindow &window = start();
    window.recentPackages().add(path(QStringLiteral("older.rcb")));
    for (const auto &c : cases) {
        const QString file = path(QStringLiteral("odd.rcb"));
        // The same path is rewritten for each case.
        writeRawPackageBytes(file, c.summary, {{0, &fruit}});
        messages.shown.clear();
        window.openPackage(file);

        ASSERT_EQ(messages.shown.size(), 1) << c.label;
        EXPECT_EQ(messages.shown[0].firstText, "Error opening data file.") << c.label;
        const QString prefix = "File name: " + file + " \r\n\r\nError: ";
        EXPECT_TRUE(messages.shown[0].secondText.startsWith(prefix))
            << c.label << ": " << messages.shown[0].secondText.toStdString();
        // The error text names the missing column, datasetid.
        EXPECT_TRUE(messages.shown[0].secondText.contains("datasetid")) << c.label;
        EXPECT_TRUE(messages.shown[0].beeped) << c.label;
        EXPECT_EQ(window.queryWindowTabs()->count(), 0) << c.label;
        EXPECT_EQ(window.recentPackages().items(), QStringList{path(QStringLiteral("older.rcb"))})
            << c.label;
    }

    // The same file mended opens as usual.
    writeRawPackageBytes(path(QStringLiteral("odd.rcb")),
                         withEmptyLinesAfterDefinitions(RecordStream::write(summaryWithIds({0}))),
                         {{0, &fruit}});
    messages.shown.clear();
    window.openPackage(path(QStringLiteral("odd.rcb")));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(tabTexts(window.queryWindowTabs()), QStringList{"Query window 1 (package)"});
}

namespace
{

/// Every value and caption of the view's columns fits its column (memo and binary columns,
/// which have no width of their own, aside).
void expectValuesFitTheirColumns(const ResultsView *view)
{
    const QTableView *grid = view->grid();
    const QHeaderView *header = grid->horizontalHeader();
    // Cells and captions are measured, each in its own font.
    const QFontMetrics cells(grid->font());
    const QFontMetrics captions(header->font());
    // One pixel beyond the style's focus-frame margin on each side, so 2 × (margin + 1) in all.
    const int margins =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const MemoryTable &table = view->memData();
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        const int field = view->model()->fieldAt(column);
        const FieldDef &def = table.field(field);
        if (def.type == FieldType::Memo || def.type == FieldType::WideMemo ||
            def.type == FieldType::Blob)
            continue;
        // The widest of the caption and every cell's display text decides what the column must
        // hold.
        int widest = captions.horizontalAdvance(def.label());
        for (qsizetype row = 0; row < table.rowCount(); ++row)
            widest = std::max(widest, cells.horizontalAdvance(table.displayText(row, field)));
        // The section must be at least that wide, plus the margins.
        EXPECT_GE(header->sectionSize(column), widest + margins) << def.name.toStdString();
    }
}

// Tables made from query results carry wide-string columns and date-times longer than the
// format's default display width of 10; without a layout file their columns take their
// widths from the field types.
TEST_F(OpenPackageE2eTest, APackageWithoutLayoutsShowsWholeWideStringsAndDateTimes)
{
    MemoryTable people;
    // A wide string 17 characters wide, a date-time, a date, a boolean, and the identifier field.
    people.setFields({FieldDef::of("name", FieldType::WideString, 17),
                      FieldDef::of("joined", FieldType::DateTime),
                      FieldDef::of("born", FieldType::Date), FieldDef::of("vip", FieldType::Boolean),
                      FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    const QDateTime joined(QDate(2023, 2, 14), QTime(19, 45, 0), Qt::UTC);
    // The first name fills all 17 characters of the field; the second is short.
    for (const QString &name : {QStringLiteral("Farid Haddad, Jr."), QStringLiteral("Ada")}) {
        const qsizetype r = people.appendRow();
        people.setText(r, 0, name);
        people.setDateTime(r, 1, joined);
        people.setDateTime(r, 2, joined);
        people.setBool(r, 3, false);
        // Identifiers r + 1, so 1 and 2.
        people.setInt(r, 4, r + 1);
    }
    const QString file = path(QStringLiteral("people.rcb"));
    // One data set, id 0, and no layout files.
    writeRawPackage(file, summaryWithIds({0}), {{0, &people}});

    start(file);
    ASSERT_TRUE(messages.shown.isEmpty());
    ASSERT_NE(activeWindow(), nullptr);
    expectValuesFitTheirColumns(activeWindow()->dataSet(1)->view);
}

// The example package as the command-line tool makes it, with its layout files.
TEST_F(OpenPackageE2eTest, TheDemoPackageShowsWholeValuesCaptionsAndPlainSql)
{
    start(QStringLiteral(ROWCRATE_SOURCE_DIR "/examples/demo.rcb"));
    ASSERT_TRUE(messages.shown.isEmpty());
    QueryWindow *w = activeWindow();
    ASSERT_NE(w, nullptr);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        expectValuesFitTheirColumns(w->dataSet(n)->view);
    }

    // The navigator's captions are whole.
    const auto *navigator = w->findChild<QTreeWidget *>(QStringLiteral("lvNavigator"));
    // The first navigator column must be at least as wide as both its size hint and the first
    // caption's text.
    EXPECT_GE(navigator->header()->sectionSize(0),
              static_cast<const QAbstractItemView *>(navigator)->sizeHintForColumn(0));
    EXPECT_GE(navigator->header()->sectionSize(0),
              navigator->fontMetrics().horizontalAdvance(QStringLiteral("Data set 1 (package)")));

    // The SQL tab: an SQL editor's look, read-only, no highlighting.
    auto *sql = w->dataSet(1)->view->findChild<QsciScintilla *>(QStringLiteral("mmSQL"));
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(sql->text(), "SELECT id, name, city, born, joined, credit_limit, vip FROM customers "
                           "ORDER BY id");
    EXPECT_TRUE(sql->isReadOnly());
    EXPECT_EQ(sql->lexer(), nullptr);
    EXPECT_TRUE(sql->marginLineNumbers(0));
    // SCI_STYLEGETFONT copies the default style's family name into the buffer; zero-filling it
    // keeps the result terminated.
    char family[256] = {};
    sql->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT,
                       static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT),
                       static_cast<void *>(family));
    // The family must match the SQL editor's font.
    EXPECT_EQ(QString::fromUtf8(family), sqlEditorFont().family());
}

} // namespace

// Twenty packages opened one after the other and closed again with "Close query window": every
// table folder and open file goes with its window, and the heap returns to where it was.
TEST_F(OpenPackageE2eTest, TwentyPackagesOpenedAndClosedLeaveNothingBehind)
{
    // Each open window's table folder is expected under tempRoot, so every window shows there as
    // one folder.
    QTemporaryDir tempRoot;
    const ScopedTempPath tempPath(tempRoot.path());
    QStringList names;
    // 3000 rows, so every package holds three sizeable tables and a leak per window shows in the
    // heap.
    for (int i = 0; i < 3000; ++i)
        names << QStringLiteral("item %1 with a longer text").arg(i);
    const MemoryTable big = fruitTable(names);
    std::vector<PackageDataSetInput> inputs(3);
    for (PackageDataSetInput &input : inputs) {
        input.table = &big;
        input.sql = QStringLiteral("SELECT * FROM items");
    }
    QStringList files;
    // Twenty packages, each with the same three data sets.
    for (int i = 0; i < 20; ++i)
        files << writePackage(QStringLiteral("load%1.rcb").arg(i), inputs);
    MainWindow &window = start();
    const auto tableFolders = [&] {
        return QDir(tempRoot.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    qint64 heapOpen = 0;
    const auto openAndCloseAll = [&](const QStringList &packages) {
        for (const QString &file : packages)
            window.openPackage(file);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.queryWindowTabs()->count(), packages.size());
        EXPECT_EQ(tableFolders(), packages.size());
        // heapOpen keeps the peak across cycles, for the printout only.
        heapOpen = std::max(heapOpen, heapInUse());
        while (window.queryWindowTabs()->count() > 0)
            ASSERT_TRUE(window.closeQueryWindow(0));
        // processEvents alone does not run deferred deletions here; sending the DeferredDelete
        // events destroys objects released with deleteLater before anything is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    // One cycle first: fonts, styles and the engine's first-use tables are made once per run.
    openAndCloseAll({files.first()});
    // The baseline is taken after the warm-up cycle, so one-off caches are already counted in it.
    const int filesBefore = openFileCount();
    const qint64 heapBefore = heapInUse();

    openAndCloseAll(files);

    EXPECT_TRUE(messages.shown.isEmpty());
    // Every folder is gone, and the descriptor count is back at its baseline.
    EXPECT_EQ(tableFolders(), 0);
    EXPECT_EQ(openFileCount(), filesBefore);
    const qint64 heapAfter = heapInUse();
    std::cout << "heap in use: " << heapBefore << " bytes before, " << heapOpen
              << " with twenty windows open, " << heapAfter << " after\n";
    // Up to a tenth above the baseline passes: 40,000,000 bytes before allows 44,000,000 after.
    EXPECT_LE(heapAfter, heapBefore + heapBefore / 10);
}

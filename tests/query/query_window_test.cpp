/*
 * Exercises the query window end to end. Small in-memory tables are written into package files,
 * each test opens windows wired to fake services, and the tests read back what those fakes
 * recorded. RecordingProgress turns every load callback into a string, so a test can compare the
 * whole order of load steps, and it can request a cancel once a chosen step has arrived. The
 * window's splitter layout goes through a settings file in the fixture's temporary folder, so a
 * later window or a fresh store over that file sees it. Local SQL runs through SQLite over the
 * tables extracted from the loaded package.
 */
#include "query/widgets/cell_content_panel.h"
#include "query/widgets/query_window.h"

#include "app/widgets/main_window.h"
#include "core/export_notes.h"
#include "core/load_progress.h"
#include "core/settings_store.h"
#include "core/shell_helpers.h"
#include "packages/package_writer.h"
#include "packages/table_store.h"
#include "query/data_set_table_model.h"
#include "query/widgets/notes_panel.h"
#include "sqleditor/widgets/sql_lexer.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"
#include "support/package_fixtures.h"
#include "support/scoped_temp_path.h"
#include "widgetkit/header_panel.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/results_output.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <QLocale>
#include <QScopeGuard>
#include <QStyle>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// The enumerators follow the order of the fields in ds1Table and ds2Table, so each one is also
// that field's index, with the row identifier last.
enum Ds1Field { Name, Qty, Pic, Ds1Id };
enum Ds2Field { Code, Label, Ds2Id };

// Produces a solid 40×30 PNG, so that the cell holding it is recognised as a picture.
QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// name, qty, a picture in the second row, identifiers 1..3.
MemoryTable ds1Table()
{
    MemoryTable t;
    t.setFields({FieldDef::of("name", FieldType::String, 20),
                 FieldDef::of("qty", FieldType::Integer), FieldDef::of("pic", FieldType::Blob),
                 FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    // The rows hold pear, apple and fig, with quantities 10, 20 and 30 and identifiers 1, 2 and 3.
    // Only apple, row 1 with identifier 2, carries the picture.
    const char *names[] = {"pear", "apple", "fig"};
    for (int i = 0; i < 3; ++i) {
        const qsizetype r = t.appendRow();
        t.setText(r, Name, QString::fromLatin1(names[i]));
        t.setInt(r, Qty, (i + 1) * 10);
        if (i == 1)
            t.setBytes(r, Pic, pngBytes());
        t.setInt(r, Ds1Id, i + 1);
    }
    return t;
}

/// code, label, identifiers 1..2; codes 10 and 30 match two quantities of ds1.
MemoryTable ds2Table()
{
    MemoryTable t;
    t.setFields({FieldDef::of("code", FieldType::Integer),
                 FieldDef::of("label", FieldType::String, 20),
                 FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    // Rows carry codes 30 and 10. Joining on ds1's quantities therefore matches fig (30) and pear
    // (10), and leaves apple (20) without a partner.
    const int codes[] = {30, 10};
    for (int i = 0; i < 2; ++i) {
        const qsizetype r = t.appendRow();
        t.setInt(r, Code, codes[i]);
        t.setText(r, Label, QStringLiteral("label %1").arg(codes[i]));
        t.setInt(r, Ds2Id, i + 1);
    }
    return t;
}

// Records each progress callback as a line of text in `events`, so a test can compare the whole
// sequence at once.
class RecordingProgress : public LoadProgress
{
  public:
    void begin(int count) override { events << QStringLiteral("begin %1").arg(count); }
    // Unpacking can report many chunks. Recording only the first real one keeps the sequence the
    // same whatever the chunk size.
    void unpacking(qint64 done, qint64 total) override
    {
        // Chunk by chunk: the first of a load is enough to show where unpacking comes.
        if (done > 0 && done <= total && !events.contains("unpacking"))
            events << QStringLiteral("unpacking");
    }
    void totalRows(qint64 rows) override { events << QStringLiteral("total %1").arg(rows); }
    void dataSet(int position, const QString &name) override
    {
        events << QStringLiteral("data set %1 %2").arg(position).arg(name);
    }
    void rows(qint64 rowsRead) override { events << QStringLiteral("rows %1").arg(rowsRead); }
    bool cancelRequested() const override
    {
        // An empty `cancelAt` never cancels. Otherwise, cancel is reported from the moment the
        // named event has been recorded onward.
        return !cancelAt.isEmpty() && events.contains(cancelAt);
    }
    void end() override { events << QStringLiteral("end"); }

    QStringList events;
    QString cancelAt; ///< "Cancel" is pressed once this event has come
};

class QueryWindowTest : public ::testing::Test
{
  protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Each new window shares the fixture's store, message fake, lexer and progress recorder.
    // Temporary files the window registers are collected in `tempFiles` for the tests to compare.
    QueryWindow::Services services()
    {
        QueryWindow::Services s;
        s.settings = store.get();
        s.messages = &messages;
        s.lexer = &lexer;
        s.registerTempFile = [this](const QString &file) { tempFiles << file; };
        s.loadProgress = &progress;
        return s;
    }

    /// A new window at its initial size, shown and laid out.
    QueryWindow &newWindow()
    {
        // The fixture vector owns the window. Processing events after `show` lets the layout
        // settle before the tests read sizes.
        windows.push_back(std::make_unique<QueryWindow>(services()));
        QueryWindow &window = *windows.back();
        window.show();
        QCoreApplication::processEvents();
        return window;
    }

    /// Two data sets with SQL, notes, a layout for the first, cell notes and comments.
    QString writeSamplePackage(const QString &comments = QStringLiteral("First line\nSecond line"))
    {
        // The tables are locals, and the inputs hold only pointers to them, so they are written
        // before this function returns.
        const MemoryTable first = ds1Table();
        const MemoryTable second = ds2Table();
        std::vector<PackageDataSetInput> inputs(2);
        inputs[0].table = &first;
        inputs[0].notes = QStringLiteral("fruit notes");
        inputs[0].sql = QStringLiteral("SELECT name, qty, pic\r\nFROM fruit");
        ColumnLayout layout;
        // The layout has one entry per field, identifier included. Only Qty gets a width, 123,
        // which the load test later finds on the grid.
        layout.columns.resize(4);
        layout.columns[Qty].width = 123;
        inputs[0].layoutIni = layout.toIni();
        // Cell notes are keyed by row identifier, not row position: identifier 2 is apple and
        // identifier 3 is fig. The trailing CR/LF is stored, and the load test expects it gone.
        inputs[0].cellNotes = {{2, Name, QStringLiteral("the apple\r\n")},
                               {3, Qty, QStringLiteral("fig count\r\n")}};
        inputs[1].table = &second;
        inputs[1].notes = QStringLiteral("code notes");
        inputs[1].cellNotes = {{1, Label, QStringLiteral("on ds2\r\n")}};

        PackageWriteOptions options;
        options.outputPath = path(QStringLiteral("sample.rcb"));
        options.comments = comments;
        auto writerStore = TableStore::create();
        // The package is built through a fresh TableStore, and the writer's messages are ignored.
        // A failure is reported but still returns the path, so later steps fail visibly.
        const PackageWriter::Result written =
            PackageWriter().write(inputs, options, *writerStore, [](const QString &) {});
        EXPECT_TRUE(written.success) << written.errorText.toStdString();
        return options.outputPath;
    }

    // Looks a child up by object name, and records a failure that names it when it is absent.
    template <typename T> static T *child(const QWidget &window, const char *name)
    {
        T *found = window.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QTabWidget *pages(const QueryWindow &w) { return child<QTabWidget>(w, "pgcResults"); }

    static QStringList tabs(const QueryWindow &w)
    {
        QStringList out;
        const QTabWidget *p = pages(w);
        // Hidden tabs get a " [hidden]" suffix, so one list shows both the captions and their
        // visibility.
        for (int i = 0; i < p->count(); ++i)
            out << p->tabText(i) + (p->isTabVisible(i) ? "" : " [hidden]");
        return out;
    }

    static QStringList navigator(const QueryWindow &w)
    {
        QStringList out;
        const QTreeWidget *list = child<QTreeWidget>(w, "lvNavigator");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0) + " | " + list->topLevelItem(i)->text(1);
        return out;
    }

    // Data sets are numbered from 1, and `dataSet` returns an optional, which is taken for granted
    // here.
    static ResultsView *view(const QueryWindow &w, int n) { return w.dataSet(n)->view; }

    static void setStatement(QueryWindow &w, const QString &sql)
    {
        w.sqlEditorControl()->setText(sql);
        // The caret is put at the start because the run works on the statement block under the
        // caret. In the local SQL test, this makes only the first of two blocks run.
        w.sqlEditorControl()->setCursorPosition(0, 0);
    }

    /// Drags a splitter handle by `delta` pixels, as a user does.
    static void dragHandle(QSplitter *splitter, int handle, int delta)
    {
        // The press, move and release go straight to the handle at its centre. The delta is
        // applied along the splitter's orientation, just as a mouse drag would move it.
        QSplitterHandle *h = splitter->handle(handle);
        const QPoint from = h->rect().center();
        const QPoint to = splitter->orientation() == Qt::Horizontal ? from + QPoint(delta, 0)
                                                                    : from + QPoint(0, delta);
        QMouseEvent press(QEvent::MouseButtonPress, from, h->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h, &press);
        QMouseEvent move(QEvent::MouseMove, to, h->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(h, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, h->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h, &release);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> store =
        std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    FakeMessageService messages;
    SqlLexer lexer;
    RecordingProgress progress;
    QStringList tempFiles;
    std::vector<std::unique_ptr<QueryWindow>> windows; // destroyed before the services
};

// Checks the default geometry, object names, captions and action states of a window that has no
// package yet.
TEST_F(QueryWindowTest, ArrangesItsPanelsWithTheirNamesCaptionsAndDefaultSizes)
{
    QueryWindow &w = newWindow();
    EXPECT_EQ(w.objectName(), "frmSQL");
    EXPECT_EQ(w.size(), QSize(652, 579));

    const struct {
        const char *name;
        const char *caption;
    } panels[] = {{"pnlResultsList", "Query results"},
                  {"pnlNotes", "Notes"},
                  {"pnlHexViewer", "Image viewer"}};
    for (const auto &panel : panels)
        EXPECT_EQ(child<HeaderPanel>(w, panel.name)->caption(), panel.caption);

    auto *right = child<QWidget>(w, "pnlRight");
    // The right edge of pnlRight, mapped into the window, must equal the window's width, so the
    // panel sits flush with the right side.
    EXPECT_EQ(right->mapTo(&w, QPoint(right->width(), 0)).x(), w.width()) << "aligned right";
    EXPECT_EQ(right->width(), 185);
    EXPECT_EQ(child<QWidget>(w, "pnlSQL")->height(), 200);
    EXPECT_EQ(child<QWidget>(w, "pnlResultsList")->height(), 170);
    EXPECT_EQ(child<QWidget>(w, "pnlHexViewer")->height(), 165);
    EXPECT_EQ(child<QWidget>(w, "pgcNotesOutline")->height(), 120);
    // Top to bottom on the right: results list, notes, image viewer.
    const auto top = [&w](const char *name) {
        return child<QWidget>(w, name)->mapTo(&w, QPoint()).y();
    };
    EXPECT_LT(top("pnlResultsList"), top("pnlNotes"));
    EXPECT_LT(top("pnlNotes"), top("pnlHexViewer"));
    EXPECT_LT(top("pnlSQL"), top("pgcResults"));
    EXPECT_LT(top("mmRowNotes"), top("pgcNotesOutline"));

    auto *navigator = child<QTreeWidget>(w, "lvNavigator");
    EXPECT_EQ(navigator->headerItem()->text(0), "Results");
    EXPECT_EQ(navigator->headerItem()->text(1), "Rows");
    EXPECT_EQ(navigator->header()->sectionSize(1), 60);
    EXPECT_TRUE(navigator->headerItem()->textAlignment(1) & Qt::AlignRight);
    EXPECT_TRUE(child<HeaderPanel>(w, "pnlResultsList")->isAncestorOf(navigator));
    auto *notes = child<HeaderPanel>(w, "pnlNotes");
    for (const char *name : {"mmRowNotes", "pgcNotesOutline", "tvNotes"})
        EXPECT_TRUE(notes->isAncestorOf(child<QWidget>(w, name))) << name;
    EXPECT_EQ(child<QTabWidget>(w, "pgcNotesOutline")->tabText(0), "Outline");

    auto *hex = child<HeaderPanel>(w, "pnlHexViewer");
    EXPECT_TRUE(hex->isAncestorOf(child<QWidget>(w, "binaryViewer")));
    for (const char *name : {"actOpenBinary", "actSaveBinary"}) {
        QAction *action = child<QAction>(w, name);
        EXPECT_FALSE(action->isEnabled()) << name;
        EXPECT_TRUE(hex->isAncestorOf(hex->findChild<QToolBar *>()->widgetForAction(action)));
    }
    EXPECT_EQ(child<QAction>(w, "actOpenBinary")->toolTip(), "Open");
    EXPECT_EQ(child<QAction>(w, "actSaveBinary")->toolTip(), "Save to disk");

    auto *connections = child<QWidget>(w, "pnlConnections");
    EXPECT_EQ(connections->height(), 49);
    EXPECT_EQ(child<QLabel>(w, "lblConnections")->text(), "&Connection");
    auto *combo = child<QComboBox>(w, "cbConnections");
    EXPECT_FALSE(combo->isEditable());
    auto *image = child<QLabel>(w, "imgDB");
    EXPECT_EQ(image->size(), QSize(24, 24));
    EXPECT_EQ(image->geometry().center().y(), combo->geometry().center().y()) << "level with it";
    EXPECT_GT(image->x(), combo->x());
    auto *editor = child<QsciScintilla>(w, "mmSQL");
    EXPECT_TRUE(child<QWidget>(w, "pnlSQL")->isAncestorOf(editor));
    EXPECT_EQ(lexer.attachedEditors(), QList<QsciScintilla *>({editor}));

    const struct {
        const char *name;
        const char *caption;
        const char *hint;
    } actions[] = {{"actPrintGrid", "Print results", "Print"},
                   {"actExport", "Export...", "Export"}};
    auto *toolBar = child<QToolBar>(w, "tbResults");
    for (const auto &a : actions) {
        QAction *action = child<QAction>(w, a.name);
        EXPECT_EQ(action->text(), a.caption);
        EXPECT_EQ(qobject_cast<QToolButton *>(toolBar->widgetForAction(action))->text(), a.caption);
        EXPECT_EQ(action->toolTip(), a.hint);
        EXPECT_FALSE(action->isEnabled()) << "no results view yet";
    }
    // The Messages tab exists from the start but stays hidden until there is something to show.
    // Package and Messages captions start with a space.
    EXPECT_EQ(tabs(w), QStringList({" Messages [hidden]"}));
    EXPECT_EQ(pages(w)->widget(0)->objectName(), "tabMessages");
    EXPECT_TRUE(child<QTextEdit>(w, "mmMessages")->isReadOnly());
    EXPECT_FALSE(w.isPackageLoaded());
}

// Worked drags: moving splMain's handle 40 px left widens pnlRight from 185 to 225, and moving
// splSQL's handle down 30 px grows pnlSQL from 200 to 230. On splRight, handle 1 up 20 gives a 150
// results list instead of 170, and handle 2 down 15 gives a 150 image viewer instead of 165.
TEST_F(QueryWindowTest, MovedSplittersAreStoredForTheNextWindows)
{
    QueryWindow &first = newWindow();
    dragHandle(child<QSplitter>(first, "splMain"), 1, -40);
    dragHandle(child<QSplitter>(first, "splSQL"), 1, 30);
    dragHandle(child<QSplitter>(first, "splRight"), 1, -20);
    dragHandle(child<QSplitter>(first, "splRight"), 2, 15);
    dragHandle(child<QSplitter>(first, "splNotesOutline"), 1, -10);
    const QueryWindowLayout moved = first.currentLayout();
    EXPECT_EQ(moved.pnlRightWidth, 225);
    EXPECT_EQ(moved.pnlSQLHeight, 230);
    EXPECT_EQ(moved.pnlResultsListHeight, 150);
    EXPECT_EQ(moved.pnlHexViewerHeight, 150);

    const auto expectLayout = [&moved](const QueryWindow &w) {
        EXPECT_EQ(child<QWidget>(w, "pnlRight")->width(), moved.pnlRightWidth);
        EXPECT_EQ(child<QWidget>(w, "pnlSQL")->height(), moved.pnlSQLHeight);
        EXPECT_EQ(child<QWidget>(w, "pnlResultsList")->height(), moved.pnlResultsListHeight);
        EXPECT_EQ(child<QWidget>(w, "pnlHexViewer")->height(), moved.pnlHexViewerHeight);
        EXPECT_EQ(child<QWidget>(w, "pgcNotesOutline")->height(), moved.pgcNotesOutlineHeight);
    };
    // A second window in the same run must open at the moved sizes.
    expectLayout(newWindow());
    // After a restart: a new store over the same file.
    windows.clear();
    // The windows are cleared first because they point at the old store. The new store then reads
    // the same settings file, as after a restart.
    store = std::make_unique<SettingsStore>(path(QStringLiteral("settings.ini")));
    expectLayout(newWindow());

    // A wider window gives the extra room to the editor side and the notes, not the panels.
    QueryWindow &wide = newWindow();
    // At 900×700, the right panels and the outline keep their stored sizes, so all of the extra
    // room goes elsewhere.
    wide.resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QWidget>(wide, "pnlRight")->width(), moved.pnlRightWidth);
    EXPECT_EQ(child<QWidget>(wide, "pnlHexViewer")->height(), moved.pnlHexViewerHeight);
    EXPECT_EQ(child<QWidget>(wide, "pgcNotesOutline")->height(), moved.pgcNotesOutlineHeight);
}

TEST_F(QueryWindowTest, ALowStoredOutlineOpensAtHalfTheNotesPanel)
{
    // These cases sit either side of the cut-off. Stored heights of 10 and 29 open at half the
    // notes panel, while 30 and 75 open as stored.
    for (const int stored : {10, 29, 30, 75}) {
        QueryWindowLayout layout;
        layout.pgcNotesOutlineHeight = stored;
        SettingsSection(*store).saveQueryWindowLayout(layout);
        QueryWindow &w = newWindow();
        const int notesHeight = child<QWidget>(w, "pnlNotes")->height();
        const int expected = stored < 30 ? notesHeight / 2 : stored;
        EXPECT_EQ(w.notesPanel()->outlineHeight(), expected) << "stored " << stored;
    }
}

// Loads the two-set sample package and checks every part: the tabs, navigator, SQL, notes, layout,
// cell notes, comments, connection display, actions and extracted table files.
TEST_F(QueryWindowTest, LoadsEveryPartOfAPackage)
{
    const QString file = writeSamplePackage();
    QueryWindow &w = newWindow();
    w.loadPackage(file, {});

    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(w.isPackageLoaded());
    EXPECT_FALSE(w.isPackageLoading());
    EXPECT_EQ(tabs(w), QStringList({" Data set 1 (package)", " Data set 2 (package)",
                                    " Messages [hidden]"}));
    EXPECT_EQ(pages(w)->currentIndex(), 0);
    EXPECT_EQ(navigator(w), QStringList({"Data set 1 (package) | 3", "Data set 2 (package) | 2"}));
    EXPECT_EQ(w.dataSetRowCounts(), QList<qint64>({3, 2}));
    const QTreeWidget *list = child<QTreeWidget>(w, "lvNavigator");
    EXPECT_GE(list->header()->sectionSize(0),
              list->fontMetrics().horizontalAdvance(QStringLiteral("Data set 1 (package)")))
        << "the captions are whole";
    EXPECT_LE(list->header()->sectionViewportPosition(1) + list->header()->sectionSize(1),
              list->viewport()->width())
        << "the row counts stay in view";
    EXPECT_TRUE(w.hasVisibleDataSet());
    // "total 5" is the 3 + 2 rows of both tables, reported before either is read. Positions count
    // from 0 and are followed by each table's name.
    EXPECT_EQ(progress.events, QStringList({"begin 2", "unpacking", "total 5", "data set 0 ds1",
                                            "rows 3", "data set 1 ds2", "rows 2", "end"}));

    ResultsView *fruit = view(w, 1);
    // The stored CR/LF line break comes back as a bare LF.
    EXPECT_EQ(fruit->sqlText(), "SELECT name, qty, pic\nFROM fruit");
    EXPECT_TRUE(fruit->isSqlTabVisible());
    EXPECT_EQ(fruit->dataSetNotes(), "fruit notes");
    EXPECT_FALSE(view(w, 2)->isSqlTabVisible()) << "stored without SQL";
    EXPECT_EQ(view(w, 2)->dataSetNotes(), "code notes");
    EXPECT_EQ(fruit->grid()->horizontalHeader()->sectionSize(fruit->model()->columnOfField(Qty)),
              123)
        << "layout applied";
    // Only two data sets were loaded, so a third is absent.
    EXPECT_EQ(w.dataSet(3), std::nullopt);

    // Cell notes: marked in the grid, listed in the outline of the current data set.
    const DataSetTableModel *model = fruit->model();
    const auto marked = [model](int row, int field) {
        return model
            ->data(model->index(row, model->columnOfField(field)), DataSetTableModel::HintMarkRole)
            .toBool();
    };
    // Positions map to identifiers: row 1 is apple (identifier 2), which carries the Name note,
    // and row 2 is fig (identifier 3), which carries the Qty note. Row 0, pear, has none.
    EXPECT_TRUE(marked(1, Name));
    EXPECT_TRUE(marked(2, Qty));
    EXPECT_FALSE(marked(0, Name));
    // The note text comes back without the trailing CR/LF it was stored with.
    EXPECT_EQ(model->hint(1, model->columnOfField(Name)), "the apple");
    const QTreeWidget *outline = child<QTreeWidget>(w, "tvNotes");
    // The outline lists only the current data set's two notes, one item per note, with the note
    // under its item.
    ASSERT_EQ(outline->topLevelItemCount(), 2);
    EXPECT_EQ(outline->topLevelItem(0)->text(0), "Item 1");
    EXPECT_EQ(outline->topLevelItem(1)->child(0)->text(0), "Note 1");
    EXPECT_TRUE(view(w, 2)
                    ->model()
                    ->data(view(w, 2)->model()->index(0, Label), DataSetTableModel::HintMarkRole)
                    .toBool())
        << "the second data set's note under its own tab";

    // The comments as a block comment with the caret at its start.
    EXPECT_EQ(w.sqlEditorControl()->text(), "/*\n\tFirst line\n\tSecond line\n*/");
    // The caret at (0, 0) sits on the comment block, which a run right after opening would pick
    // up.
    int line = -1, index = -1;
    w.sqlEditorControl()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(index, 0);

    EXPECT_EQ(child<QLabel>(w, "lblConnections")->text(), "File name");
    auto *combo = child<QComboBox>(w, "cbConnections");
    EXPECT_EQ(combo->count(), 1);
    // The combo shows the package's absolute path, and the tooltip repeats it in full.
    EXPECT_EQ(combo->currentText(), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(combo->toolTip(), combo->currentText());
    EXPECT_FALSE(child<QLabel>(w, "imgDB")->pixmap().isNull());

    EXPECT_TRUE(child<QAction>(w, "actPrintGrid")->isEnabled());
    EXPECT_TRUE(child<QAction>(w, "actExport")->isEnabled());

    // The extracted tables live as long as the window.
    ASSERT_NE(w.tableStore(), nullptr);
    // The folder is read before the windows go, so the check after `clear` can test that it was
    // removed.
    const QString folder = w.tableStore()->tableFolder();
    EXPECT_TRUE(QFileInfo::exists(w.tableStore()->tablePath("ds2")));
    windows.clear();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Captions are never cut; the counts give up width before they leave the view, and only a
// panel too narrow for both scrolls.
TEST_F(QueryWindowTest, NavigatorShowsWholeCaptionsAndKeepsTheCountsInView)
{
    // Each case sets the right panel's width through the splitter and checks the navigator's two
    // columns.
    QueryWindow &w = newWindow();
    w.loadPackage(writeSamplePackage(), {});
    auto *list = child<QTreeWidget>(w, "lvNavigator");
    QHeaderView *header = list->header();
    auto *splitter = child<QSplitter>(w, "splMain");
    // Widths are measured with the list's own font metrics, so the cases hold for any font.
    const int caption =
        list->fontMetrics().horizontalAdvance(QStringLiteral("Data set 1 (package)"));
    const int count = list->fontMetrics().horizontalAdvance(QStringLiteral("3"));
    enum class Rows { FullWidth, Narrowed, ScrolledTo };
    const struct {
        int panelWidth;
        Rows rows;
    } cases[] = {{caption + 120, Rows::FullWidth},
                 {caption + 60, Rows::Narrowed},
                 {caption + 20, Rows::ScrolledTo}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.panelWidth);
        splitter->setSizes({w.width() - c.panelWidth, c.panelWidth});
        QCoreApplication::processEvents();
        EXPECT_GE(header->sectionSize(0), caption);
        EXPECT_GT(header->sectionSize(1), count);
        const int rowsEnd = header->sectionViewportPosition(1) + header->sectionSize(1);
        switch (c.rows) {
        case Rows::FullWidth:
            // With caption + 120 px, the Rows column keeps its full fixed width and still ends
            // inside the viewport.
            EXPECT_EQ(header->sectionSize(1), QueryWindow::kRowsColumnWidth);
            EXPECT_LE(rowsEnd, list->viewport()->width());
            break;
        case Rows::Narrowed:
            // With caption + 60 px, the Rows column shrinks below its fixed width so that its end
            // lands exactly on the viewport's edge.
            EXPECT_LT(header->sectionSize(1), QueryWindow::kRowsColumnWidth);
            EXPECT_EQ(rowsEnd, list->viewport()->width()) << "the counts stay in view";
            break;
        case Rows::ScrolledTo:
            // With caption + 20 px, there is no room for both columns, so a horizontal scroll
            // range appears instead of cutting either one.
            EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
            break;
        }
    }
}

TEST_F(QueryWindowTest, NavigatorCountsCarryDigitGroupingAndAreNeverCut)
{
    const QLocale before;
    // A US English default makes the grouping "1,000,000". The scope guard restores the previous
    // default when the test ends.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    QueryWindow &w = newWindow();
    w.loadPackage(writeSamplePackage(), {});
    // The recursive CTE yields exactly 1,000,000 rows through local SQL.
    setStatement(w, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                    "WHERE x < 1000000) SELECT x FROM c");
    w.runQuery();
    EXPECT_EQ(navigator(w).last(), "Data set (local SQL) | 1,000,000");
    // The navigator text is grouped, while `dataSetRowCounts` still gives the plain number.
    EXPECT_EQ(w.dataSetRowCounts().last(), 1000000) << "the wizards get the number";

    auto *list = child<QTreeWidget>(w, "lvNavigator");
    QHeaderView *header = list->header();
    const QStyle *style = list->style();
    // The required width is the grouped count plus a focus-frame margin and one pixel on each
    // side.
    const int cellMargins =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int count = list->fontMetrics().horizontalAdvance(QStringLiteral("1,000,000"));
    const int caption = header->fontMetrics().horizontalAdvance(QStringLiteral("Rows")) +
                        2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // As it opens, the panel makes room for whole captions and whole counts.
    EXPECT_LE(header->sectionViewportPosition(1) + header->sectionSize(1), list->viewport()->width());
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
    auto *splitter = child<QSplitter>(w, "splMain");
    // From wide down to a 60 px panel, the Rows column never gets narrower than its count or its
    // header caption.
    for (int panel : {400, 150, 60}) {
        SCOPED_TRACE(panel);
        splitter->setSizes({w.width() - panel, panel});
        QCoreApplication::processEvents();
        EXPECT_GE(header->sectionSize(1), count + cellMargins);
        EXPECT_GE(header->sectionSize(1), caption);
    }
}

TEST_F(QueryWindowTest, TheImageViewerShowsTheWholeTextOfCellsWithoutAPicture)
{
    QueryWindow &w = newWindow();
    w.loadPackage(writeSamplePackage(), {});
    // The first column holds a text with a line feed, and the second holds an integer.
    setStatement(w, "SELECT 'call first,' || char(10) || 'then write' AS memo, 42 AS n");
    w.runQuery();
    ResultsView *local = view(w, 3);
    CellContentPanel *panel = w.cellContent();
    auto *text = child<QPlainTextEdit>(w, "mmCellText");
    // `gotoCell` takes the field first and then the row. Both cells here lack a picture, so the
    // panel shows their full text, line break included.
    local->gotoCell(0, 0);
    EXPECT_TRUE(panel->isShowingText());
    EXPECT_EQ(text->toPlainText(), "call first,\nthen write");
    local->gotoCell(1, 0);
    EXPECT_EQ(text->toPlainText(), "42");

    // A picture still shows as a picture.
    ResultsView *fruit = view(w, 1);
    pages(w)->setCurrentWidget(fruit);
    // Field Pic in row 1 is apple's picture, so the panel switches from text back to the picture.
    fruit->gotoCell(Pic, 1);
    EXPECT_FALSE(panel->isShowingText());
    EXPECT_TRUE(w.binaryViewer()->isPicture());
}

TEST_F(QueryWindowTest, SelectedCellsDriveTheNotesAndTheImageViewer)
{
    QueryWindow &w = newWindow();
    w.loadPackage(writeSamplePackage(), {});
    ResultsView *fruit = view(w, 1);
    auto *notesEditor = child<QPlainTextEdit>(w, "mmRowNotes");
    BinaryViewer *viewer = w.binaryViewer();

    // Apple's Name cell has a note and no binary content.
    fruit->gotoCell(Name, 1);
    EXPECT_EQ(notesEditor->toPlainText(), "the apple");
    EXPECT_FALSE(viewer->hasContent());
    fruit->gotoCell(Pic, 1);
    EXPECT_TRUE(viewer->isPicture());
    EXPECT_TRUE(child<QAction>(w, "actOpenBinary")->isEnabled());
    // The picture cell carries no note, so the editor empties when it becomes current.
    EXPECT_TRUE(notesEditor->toPlainText().isEmpty());
    fruit->gotoCell(Qty, 0);
    EXPECT_FALSE(viewer->hasContent());
    // Pear's Qty cell has no binary content, so saving is disabled.
    EXPECT_FALSE(child<QAction>(w, "actSaveBinary")->isEnabled());

    // Typing on a cell makes its note and its mark.
    notesEditor->setPlainText(QStringLiteral("new note"));
    // Text typed in the editor becomes a note on the current cell, pear's Qty, and marks that cell
    // at once.
    const DataSetTableModel *model = fruit->model();
    EXPECT_TRUE(
        model->data(model->index(0, model->columnOfField(Qty)), DataSetTableModel::HintMarkRole)
            .toBool());

    // Sorting puts another row under the selected cell: the editor follows that row.
    fruit->gotoCell(Name, 0);                                  // pear, identifier 1
    // Sorting by name makes the order apple, fig, pear, so the current position, row 0, now holds
    // identifier 2. The editor follows the identifier and shows apple's note.
    fruit->headerClicked(fruit->model()->columnOfField(Name)); // apple, fig, pear
    EXPECT_EQ(fruit->currentRowIdentifier(), 2);
    EXPECT_EQ(notesEditor->toPlainText(), "the apple");

    // Double-clicking a binary cell opens it through a temporary file.
    FakeDesktopShell desktop;
    // Records the link target instead of opening it, so the test sees the file the double click
    // produced.
    struct Opener : BinaryViewer::LinkOpener {
        QStringList opened;
        void openLink(const QString &target) override { opened << target; }
    } opener;
    viewer->setLinkOpener(&opener);
    // Temporary files are written to the fixture's own folder.
    viewer->setTempFolder(path(QString()));
    // After the sort, row 0 is apple, so this index is its picture cell.
    const QModelIndex picture = model->index(0, model->columnOfField(Pic)); // apple's picture
    fruit->gotoCell(Pic, 0);
    ASSERT_TRUE(viewer->isPicture());
    // The signal is emitted directly rather than through a synthesised mouse double click.
    Q_EMIT fruit->grid()->doubleClicked(picture);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened[0].endsWith(".png"));
    // The one file opened is also the one registered through the window's temp-file hook.
    EXPECT_EQ(tempFiles, opener.opened);
}

TEST_F(QueryWindowTest, SummaryOrderAndGapsDoNotChangeTheNumbering)
{
    const MemoryTable a = ds1Table(), b = ds2Table();
    // The summary lists identifiers 9 then 4, with 4 holding ds2's two rows and 9 holding ds1's
    // three. Data set 1 turns out to be identifier 4, so numbering follows ascending identifier,
    // not summary order, and gaps do not leave empty numbers.
    writeRawPackage(path("gaps.rcb"), summaryWithIds({9, 4}), {{4, &b}, {9, &a}});
    QueryWindow &w = newWindow();
    w.loadPackage(path("gaps.rcb"), {});
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(navigator(w), QStringList({"Data set 1 (package) | 2", "Data set 2 (package) | 3"}));
    EXPECT_EQ(view(w, 1)->sqlText(), "SELECT 4");
    EXPECT_EQ(view(w, 2)->sqlText(), "SELECT 9");
    EXPECT_TRUE(w.sqlEditorControl()->text().isEmpty()) << "no comments entry";
}

TEST_F(QueryWindowTest, AMissingTableFileKeepsItsTabAndIsReported)
{
    const MemoryTable a = ds1Table(), c = ds2Table();
    const QString file = path("missing.rcb");
    // The summary names three data sets, but no table file exists for identifier 1, so the middle
    // data set has no table.
    writeRawPackage(file, summaryWithIds({0, 1, 2}), {{0, &a}, {2, &c}});
    QueryWindow &w = newWindow();
    w.loadPackage(file, {});

    EXPECT_EQ(tabs(w), QStringList({" Data set 1 (package)", " Data set 2 (package)",
                                    " Data set 3 (package)", " Messages [hidden]"}));
    // The missing set keeps its tab and its place with 0 rows and 0 columns. The third one is
    // still loaded after it.
    EXPECT_EQ(navigator(w), QStringList({"Data set 1 (package) | 3", "Data set 2 (package) | 0",
                                         "Data set 3 (package) | 2"}));
    EXPECT_EQ(view(w, 2)->model()->columnCount(), 0);
    EXPECT_EQ(view(w, 2)->sqlText(), "SELECT 1");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].firstText, "Error opening data file.");
    // The message joins the file name and the error with a space and two CR/LF pairs. The table
    // name ds2 comes from the set's position, 1.
    EXPECT_EQ(messages.shown[0].secondText,
              "File name: " + file + " \r\n\r\nError: The package holds no table file for ds2.");
    EXPECT_TRUE(messages.shown[0].beeped);
    EXPECT_TRUE(w.isPackageLoaded());
}

TEST_F(QueryWindowTest, ADamagedTableEndsTheLoadAndKeepsWhatCameBefore)
{
    const MemoryTable a = ds1Table();
    const QString file = path("damaged.rcb");
    {
        auto tables = TableStore::create();
        ASSERT_TRUE(tables->createTableFrom("ds1", a));
        tables->closeAll();
        ZipArchiveWriter zip;
        ASSERT_TRUE(zip.create(file, {}, 2).ok());
        ASSERT_TRUE(zip.addFile("ds1.nx1", tables->tablePath("ds1")).ok());
        // 4096 bytes of filler stand in the place of the second table, so reading it fails after
        // ds1 has been read.
        ASSERT_TRUE(zip.addData("ds2.nx1", QByteArray(4096, 'z')).ok());
        ASSERT_TRUE(zip.addData("summary", RecordStream::write(summaryWithIds({0, 1}))).ok());
        // This comments entry is never read, because the load stops at the damaged table.
        ASSERT_TRUE(zip.addData("comments", "not reached").ok());
        ASSERT_TRUE(zip.close().ok());
    }
    QueryWindow &w = newWindow();
    w.loadPackage(file, {});

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].firstText, "Error opening data file.");
    const QString prefix = "File name: " + file + " \r\n\r\nError: ";
    EXPECT_TRUE(messages.shown[0].secondText.startsWith(prefix));
    EXPECT_GT(messages.shown[0].secondText.size(), prefix.size()) << "the reader's own message";
    EXPECT_EQ(tabs(w), QStringList({" Data set 1 (package)", " Messages [hidden]"}));
    EXPECT_EQ(navigator(w), QStringList({"Data set 1 (package) | 3"}));
    EXPECT_TRUE(w.isPackageLoaded());
    // The path is already absolute, so it is shown as given.
    EXPECT_EQ(child<QComboBox>(w, "cbConnections")->currentText(), file);
    EXPECT_TRUE(w.sqlEditorControl()->text().isEmpty());
    // Progress is still closed with "end" even though the load failed.
    EXPECT_EQ(progress.events.last(), "end");

    // What was read stays usable: local SQL runs over it.
    setStatement(w, "SELECT count(*) AS n FROM ds1");
    // The table read before the failure remains queryable, and its 3 rows give one count row.
    w.runQuery();
    EXPECT_EQ(navigator(w).last(), "Data set (local SQL) | 1");
}

TEST_F(QueryWindowTest, ClosingTheWindowAfterAFailedLoadRemovesItsTableFolder)
{
    const MemoryTable a = ds1Table();
    const QString file = path("half.rcb");
    {
        auto tables = TableStore::create();
        ASSERT_TRUE(tables->createTableFrom("ds1", a));
        tables->closeAll();
        ZipArchiveWriter zip;
        ASSERT_TRUE(zip.create(file, {}, 2).ok());
        ASSERT_TRUE(zip.addFile("ds1.nx1", tables->tablePath("ds1")).ok());
        ASSERT_TRUE(zip.addData("ds2.nx1", QByteArray(4096, 'z')).ok());
        ASSERT_TRUE(zip.addData("summary", RecordStream::write(summaryWithIds({0, 1}))).ok());
        ASSERT_TRUE(zip.close().ok());
    }
    // Temporary files go to a folder owned by this test for as long as tempPath is alive, so
    // everything the window extracts can be counted.
    const QString temp = path("tmp");
    ASSERT_TRUE(QDir().mkpath(temp));
    const rowcrate::test::ScopedTempPath tempPath(temp);
    const auto entries = [&] {
        return QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    QueryWindow &w = newWindow();
    w.loadPackage(file, {});
    ASSERT_EQ(messages.shown.size(), 1) << "the load failed";
    // The failed load leaves one extraction folder, which holds the table that was read.
    ASSERT_EQ(entries().size(), 1);
    EXPECT_TRUE(QDir(QDir(temp).filePath(entries()[0])).exists("ds1.nx1"));

    // Destroying the window must remove that folder even though its load failed.
    windows.clear(); // closing a query window deletes it
    EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();
}

TEST_F(QueryWindowTest, AFileWithoutSummaryIsNotAPackage)
{
    const QString file = path("other.zip");
    {
        ZipArchiveWriter zip;
        ASSERT_TRUE(zip.create(file, {}, 2).ok());
        // An archive holding only a readme has no summary entry, so it is rejected as a package.
        ASSERT_TRUE(zip.addData("readme", "x").ok());
        ASSERT_TRUE(zip.close().ok());
    }
    QueryWindow &w = newWindow();
    w.loadPackage(file, {});
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].firstText, "Error opening data file.");
    // The message ends without an "Error:" part, unlike the table-read failures.
    EXPECT_EQ(messages.shown[0].secondText,
              "File name: " + file + " \r\n\r\nIs not a valid Rowcrate Viewer data file.");
    EXPECT_TRUE(w.isPackageLoaded());
    EXPECT_EQ(child<QLabel>(w, "lblConnections")->text(), "File name");
    EXPECT_EQ(tabs(w), QStringList({" Messages [hidden]"}));
    // No progress is reported at all, because the check happens before any data set count is
    // known.
    EXPECT_TRUE(progress.events.isEmpty()) << "nothing to report before a summary";
}

TEST_F(QueryWindowTest, LocalSqlShowsOneResultAndErrorsOnTheMessagesTab)
{
    QueryWindow &w = newWindow();
    w.loadPackage(writeSamplePackage(), {});
    QAction *print = child<QAction>(w, "actPrintGrid");
    QAction *exportAction = child<QAction>(w, "actExport");

    // Two blocks are separated by a blank line. Only the first one, under the caret, runs: it
    // joins pear (10) and fig (30) to their labels and sorts by name.
    setStatement(w, "SELECT a.name, b.label\nFROM ds1 a JOIN ds2 b ON a.qty = b.code\n"
                    "ORDER BY a.name\n\nSELECT 'other block'");
    w.runQuery();
    EXPECT_EQ(tabs(w), QStringList({" Data set 1 (package)", " Data set 2 (package)",
                                    "Data set (local SQL)", " Messages [hidden]"}));
    // The new local tab becomes current. Its caption has no leading space, unlike the package
    // tabs.
    EXPECT_EQ(pages(w)->currentIndex(), 2);
    EXPECT_EQ(navigator(w).last(), "Data set (local SQL) | 2");
    ResultsView *local = view(w, 3);
    // With name order fig then pear, fig comes first, and pear's label, "label 10", is in row 1,
    // column 1.
    EXPECT_EQ(local->memData().displayText(0, 0), "fig");
    EXPECT_EQ(local->memData().displayText(1, 1), "label 10");
    EXPECT_TRUE(print->isEnabled());

    // A second query reuses the tab and the entry; the hooks reach the new rows.
    setStatement(w, "SELECT name FROM ds1 WHERE qty > 10");
    // Quantities above 10 leave apple (20) and fig (30), so the same tab and navigator entry now
    // show 2 rows.
    w.runQuery();
    EXPECT_EQ(tabs(w).count("Data set (local SQL)"), 1);
    EXPECT_EQ(navigator(w).count(), 3);
    EXPECT_EQ(navigator(w).last(), "Data set (local SQL) | 2");
    local->gotoCell(0, 1);
    // Row 1 here is fig. The note hooks act on the new rows, not on the rows of the first query.
    w.notesPanel()->editor()->setPlainText("local note");
    EXPECT_TRUE(local->model()
                    ->data(local->model()->index(1, 0), DataSetTableModel::HintMarkRole)
                    .toBool());

    // An error: SQLite's own text on the Messages tab, the local result gone.
    setStatement(w, "SELECT * FROM nowhere");
    // An unknown table gives an error. The local tab is hidden, its entry leaves the navigator,
    // and its table is emptied but kept as data set 3.
    w.runQuery();
    EXPECT_EQ(tabs(w), QStringList({" Data set 1 (package)", " Data set 2 (package)",
                                    "Data set (local SQL) [hidden]", " Messages"}));
    EXPECT_EQ(pages(w)->currentWidget()->objectName(), "tabMessages");
    EXPECT_EQ(child<QTextEdit>(w, "mmMessages")->toPlainText(), "no such table: nowhere");
    EXPECT_EQ(navigator(w).count(), 2);
    EXPECT_EQ(w.dataSet(3)->table->rowCount(), 0);
    EXPECT_FALSE(print->isEnabled()) << "the Messages tab holds no results view";
    EXPECT_FALSE(exportAction->isEnabled());
    // The package sets remain visible, so the window still counts as having a visible data set.
    EXPECT_TRUE(w.hasVisibleDataSet());

    pages(w)->setCurrentIndex(0);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(exportAction->isEnabled());
    ResultsView *printed = nullptr;
    // Printing hands over the view of the current tab, which here is data set 1.
    QObject::connect(&w, &QueryWindow::printRequested, [&printed](ResultsView *v) { printed = v; });
    print->trigger();
    EXPECT_EQ(printed, view(w, 1));

    // An empty statement changes nothing.
    setStatement(w, "\n   \n");
    // A statement of only whitespace runs nothing, leaving the old message and the current tab as
    // they were.
    w.runQuery();
    EXPECT_EQ(child<QTextEdit>(w, "mmMessages")->toPlainText(), "no such table: nowhere");
    EXPECT_EQ(pages(w)->currentIndex(), 0);
}

TEST_F(QueryWindowTest, RunQueryWithoutAPackageDoesNothing)
{
    QueryWindow &w = newWindow();
    setStatement(w, "SELECT 1");
    w.runQuery();
    EXPECT_EQ(tabs(w), QStringList({" Messages [hidden]"}));
    EXPECT_TRUE(navigator(w).isEmpty());
    // Without a package there is no table store, so the run is refused before any SQLite work.
    EXPECT_EQ(w.tableStore(), nullptr);
    EXPECT_FALSE(w.hasVisibleDataSet());
}

TEST_F(QueryWindowTest, LongTablesReportTheirProgress)
{
    MemoryTable big;
    big.setFields({FieldDef::of("n", FieldType::Integer),
                   FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    // 70,000 rows pass the 65,536 point, so the reader gives a progress report there and one at
    // the end.
    for (int i = 0; i < 70000; ++i) {
        const qsizetype r = big.appendRow();
        big.setInt(r, 0, i);
        big.setInt(r, 1, i + 1);
    }
    writeRawPackage(path("big.rcb"), summaryWithIds({0}), {{0, &big}});
    QueryWindow &w = newWindow();
    w.loadPackage(path("big.rcb"), {});
    EXPECT_EQ(progress.events, QStringList({"begin 1", "unpacking", "total 70000", "data set 0 ds1",
                                            "rows 65536", "rows 70000", "end"}));
    // The count is formatted by the current default locale, and so is the expectation.
    EXPECT_EQ(navigator(w), QStringList({"Data set 1 (package) | " + QLocale().toString(70000)}));
}

TEST_F(QueryWindowTest, CancellingStopsReadingKeepsWhatWasReadAndSaysSo)
{
    MemoryTable big;
    big.setFields({FieldDef::of("n", FieldType::Integer),
                   FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    for (int i = 0; i < 70000; ++i) {
        const qsizetype r = big.appendRow();
        big.setInt(r, 0, i);
        big.setInt(r, 1, i + 1);
    }
    const MemoryTable first = ds1Table();
    const MemoryTable last = ds2Table();
    // The sets hold 3, 70,000 and 2 rows, so "total 70005". The third set, named ds3, must never
    // start in any case.
    std::vector<PackageDataSetInput> inputs(3);
    inputs[0].table = &first;
    inputs[1].table = &big;
    inputs[2].table = &last;
    PackageWriteOptions options;
    options.outputPath = path(QStringLiteral("cancel.rcb"));
    // Comments are written last, and no cancel case reaches them.
    options.comments = QStringLiteral("not reached");
    auto writerStore = TableStore::create();
    ASSERT_TRUE(
        PackageWriter().write(inputs, options, *writerStore, [](const QString &) {}).success);

    struct Case {
        const char *what;
        QString cancelAt;
        QStringList tabs;
        QString message;
    };
    // Cancelling while unpacking reads nothing. Cancelling in the middle of the big table drops
    // it. Cancelling at its final row report keeps it but starts nothing more.
    const std::vector<Case> cases = {
        {"while unpacking: nothing is read",
         "unpacking",
         {" Messages"},
         "Loading was cancelled: 0 of 3 data sets were read."},
        {"in the middle of a table: that data set is dropped",
         "rows 65536",
         {" Data set 1 (package)", " Messages"},
         "Loading was cancelled: 1 of 3 data sets were read."},
        {"as a table ends: it stays, the next one is not started",
         "rows 70000",
         {" Data set 1 (package)", " Data set 2 (package)", " Messages"},
         "Loading was cancelled: 2 of 3 data sets were read."},
    };
    for (const Case &c : cases) {
        progress.events.clear();
        // The fixture's one recorder is reused, so it is cleared and given the new cancel point
        // before each window.
        progress.cancelAt = c.cancelAt;
        QueryWindow &w = newWindow();
        w.loadPackage(options.outputPath, {});

        // A cancel is reported on the Messages tab, never through the message service.
        EXPECT_TRUE(messages.shown.isEmpty()) << c.what << ": no error box for a cancel";
        EXPECT_EQ(tabs(w), c.tabs) << c.what;
        EXPECT_EQ(pages(w)->currentWidget()->objectName(), "tabMessages") << c.what;
        EXPECT_EQ(child<QTextEdit>(w, "mmMessages")->toPlainText(), c.message) << c.what;
        EXPECT_EQ(progress.events.first(), "begin 3");
        EXPECT_EQ(progress.events.at(1), "unpacking");
        // A cancel during unpacking comes before the row total, so "total" is checked only for the
        // other cases.
        if (progress.cancelAt != "unpacking")
            EXPECT_EQ(progress.events.at(2), "total 70005")
                << "rows of every table, before reading";
        EXPECT_EQ(progress.events.last(), "end") << c.what;
        EXPECT_FALSE(progress.events.contains("data set 2 ds3")) << c.what;
        // The comments entry comes after the tables, so it is never read once a cancel has stopped
        // the load.
        EXPECT_TRUE(w.sqlEditorControl()->text().isEmpty()) << c.what << ": comments not read";
        EXPECT_TRUE(w.isPackageLoaded()) << c.what;
        EXPECT_FALSE(w.isPackageLoading()) << c.what;
    }
}

TEST_F(QueryWindowTest, CtrlNInAGridReachesTheNotesEditorThroughTheMainWindow)
{
    FakeDesktopShell desktop;
    ShellHelpers shell(desktop, messages);
    QueryWindow::Factory factory(services());
    MainWindowServices main;
    main.settings = store.get();
    main.messages = &messages;
    main.shell = &shell;
    main.queryWindows = &factory;
    MainWindow window(main);
    window.show();
    // The main window is made active so that its key handling reaches the query window it opens.
    QApplication::setActiveWindow(&window);
    // The query window is created through the factory, with the same fixture services, and loads
    // the sample package.
    auto *query = qobject_cast<QueryWindow *>(window.newQueryWindow(writeSamplePackage(), {}));
    ASSERT_NE(query, nullptr);
    QCoreApplication::processEvents();
    QTableView *grid = view(*query, 1)->grid();
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());

    // Ctrl+N is sent to the grid, and the test checks that focus lands in the notes editor of the
    // same window.
    QKeyEvent ctrlN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);
    QApplication::sendEvent(grid, &ctrlN);
    QCoreApplication::processEvents();
    EXPECT_TRUE(query->notesPanel()->editor()->hasFocus());
    // `toggleNotesFocus` sends focus back from the editor to the grid it came from.
    query->toggleNotesFocus();
    EXPECT_TRUE(grid->hasFocus());
    // The query window belongs to this main window rather than to the fixture, so it is closed
    // here before the main window goes.
    window.closeAllQueryWindows();
}

/// Records which view's table and which owner the output commands were given.
class RecordingOutput : public ResultsOutput
{
  public:
    // The table's address is stored, so a test can compare it with the view's own data.
    void printData(const MemoryTable &table, QWidget *owner) override
    {
        printed.append({&table, owner});
    }
    void exportDataSet(const MemoryTable &table, const ExportNotes &notes, QWidget *owner) override
    {
        exported.append({&table, owner});
        // Stores the count of cell notes and the data-set notes that went along with the export.
        exportedNotes.append({notes.cellNoteCount(), notes.dataSetNotes()});
    }
    QList<std::pair<const MemoryTable *, QWidget *>> printed;
    QList<std::pair<const MemoryTable *, QWidget *>> exported;
    QList<std::pair<qsizetype, QString>> exportedNotes;
};

TEST_F(QueryWindowTest, PrintAndExportButtonsRunTheOutputCommandsOnTheCurrentView)
{
    RecordingOutput output;
    QueryWindow::Services s = services();
    s.output = &output;
    windows.push_back(std::make_unique<QueryWindow>(s));
    QueryWindow &w = *windows.back();
    w.show();
    w.loadPackage(writeSamplePackage(), {});
    auto *toolBar = child<QToolBar>(w, "tbResults");
    // The two output buttons must be drawn raised, not flat.
    for (const char *name : {"actPrintGrid", "actExport"}) {
        auto *button =
            qobject_cast<QToolButton *>(toolBar->widgetForAction(child<QAction>(w, name)));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->autoRaise()) << name << " is drawn as a raised button";
    }
    // Tab 1 is data set 2, so both commands must act on ds2's table.
    pages(w)->setCurrentIndex(1);
    qobject_cast<QToolButton *>(toolBar->widgetForAction(w.exportAction()))->click();
    // With an output service set, printing goes to `printData` instead.
    w.printAction()->trigger();
    ASSERT_EQ(output.exported.size(), 1);
    EXPECT_EQ(output.exported[0].first, &view(w, 2)->memData());
    EXPECT_EQ(output.exported[0].second, &w);
    // The notes of that data set go along: its one cell note and its own notes.
    EXPECT_EQ(output.exportedNotes[0], (std::pair<qsizetype, QString>(1, "code notes")));
    // Data set 2 has one cell note, on Label of identifier 1, and the notes text "code notes".
    ASSERT_EQ(output.printed.size(), 1);
    EXPECT_EQ(output.printed[0].first, &view(w, 2)->memData());
}

/// The rows of a view as the grid shows them, cells joined by "|".
QStringList gridRows(const ResultsView &v)
{
    // Reads the grid's own model, so sorting and filtering show in the result.
    QStringList out;
    const QAbstractItemModel *m = v.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

/// Right-clicks the header of a view's column and picks a header-menu entry.
void pickHeaderEntry(ResultsView &v, int field, const QString &caption)
{
    QHeaderView *header = v.grid()->horizontalHeader();
    const int column = v.model()->columnOfField(field);
    // Right-clicks 4 px into the column's section, halfway down the header.
    const QPoint at(header->sectionViewportPosition(column) + 4, header->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &event);
    // The menu is found by object name, and `popup` must have shown it for the test to go on.
    auto *menu = v.grid()->findChild<QMenu *>(QStringLiteral("popupGridHeader"));
    ASSERT_TRUE(menu && menu->isVisible());
    QAction *entry = nullptr;
    // The entry with the matching caption is chosen. If several match, the last one wins.
    for (QAction *a : menu->actions())
        entry = a->text() == caption ? a : entry;
    ASSERT_NE(entry, nullptr) << caption.toStdString();
    entry->trigger();
    // The menu is hidden by hand after triggering, so it does not stay open for the next call.
    menu->hide();
}

TEST_F(QueryWindowTest, CountValuesOpensADataSetTabThatSortsFiltersAndExports)
{
    RecordingOutput output;
    QueryWindow::Services s = services();
    s.output = &output;
    windows.push_back(std::make_unique<QueryWindow>(s));
    QueryWindow &w = *windows.back();
    w.show();
    w.loadPackage(writeSamplePackage(), {});
    // Five names: pear, apple, fig, another pear and a NULL.
    setStatement(w, "SELECT name FROM ds1 UNION ALL SELECT 'pear' UNION ALL SELECT NULL");
    w.runQuery();
    ResultsView *local = view(w, 3);
    ASSERT_EQ(local->kind(), ResultsViewKind::LocalSql);

    // Column 0 of the local result is the name column.
    pickHeaderEntry(*local, 0, QStringLiteral("Count values"));
    EXPECT_EQ(tabs(w), QStringList({" Data set 1 (package)", " Data set 2 (package)",
                                    "Data set (local SQL)", " Values of name",
                                    " Messages [hidden]"}));
    ResultsView *counts = view(w, 4);
    ASSERT_EQ(counts->kind(), ResultsViewKind::ValueCounts);
    // With 5 values, pear's 2 are 40% and each single value is 20%. Ties appear in ascending value
    // order, with the empty NULL first.
    EXPECT_EQ(pages(w)->currentWidget(), counts);
    // Most frequent first; equal counts in the column's order, NULL first.
    EXPECT_EQ(gridRows(*counts),
              QStringList({"pear|2|40", "|1|20", "apple|1|20", "fig|1|20"}));
    EXPECT_EQ(counts->model()->headerData(2, Qt::Horizontal).toString(), "share (%)");

    // Another local query refreshes its tab; the navigator keeps the tabs' order.
    setStatement(w, "SELECT name FROM ds1 WHERE name <> 'fig'");
    // Only the local tab is refreshed, down to pear and apple. The counts tab keeps its 4 lines,
    // and the navigator follows the order of the tabs.
    w.runQuery();
    EXPECT_EQ(navigator(w), QStringList({"Data set 1 (package) | 3", "Data set 2 (package) | 2",
                                         "Data set (local SQL) | 2", "Values of name | 4"}));
    pages(w)->setCurrentIndex(0);
    auto *list = child<QTreeWidget>(w, "lvNavigator");
    // Clicking the fourth navigator entry makes its tab current.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(3)).center());
    EXPECT_EQ(pages(w)->currentWidget(), counts);

    // The tab is a data set like the others: it sorts, filters and exports.
    counts->headerClicked(counts->model()->columnOfField(1));
    // Sorting the count column ascending moves pear's 2 to the end.
    EXPECT_EQ(gridRows(*counts).last(), "pear|2|40") << "ascending count";
    // The filter works on the counts like on any table, and "app" leaves only apple.
    counts->setFilterText(QStringLiteral("app"));
    EXPECT_EQ(gridRows(*counts), QStringList({"apple|1|20"}));
    w.exportAction()->trigger();
    ASSERT_EQ(output.exported.size(), 1);
    EXPECT_EQ(output.exported[0].first, &counts->memData());

    // Counting a filtered column counts the rows shown, in the same tab.
    ResultsView *first = view(w, 1);
    // The "p" filter shows pear and apple but not fig, so counting gives 1 each, 50% apiece.
    first->setFilterText(QStringLiteral("p"));
    pickHeaderEntry(*first, Name, QStringLiteral("Count values"));
    // The count now has 6 tabs: two package sets, the local set, a counts tab each for the local
    // and ds1 name columns, and Messages.
    ASSERT_EQ(tabs(w).size(), 6);
    ResultsView *firstCounts = view(w, 5);
    EXPECT_EQ(gridRows(*firstCounts), QStringList({"apple|1|50", "pear|1|50"}));
    // Counting the same column again reuses its tab and makes that tab current.
    pickHeaderEntry(*first, Name, QStringLiteral("Count values"));
    EXPECT_EQ(tabs(w).size(), 6) << "the same column again reuses its tab";
    EXPECT_EQ(pages(w)->currentWidget(), firstCounts);
}

} // namespace

TEST_F(QueryWindowTest, CommentsThatCloseTheBlockCannotRunAsSql)
{
    QTemporaryDir outside;
    const QString escaped = outside.filePath("escaped.db");
    QueryWindow &w = newWindow();
    // The comments close the block and add a statement that would write a file outside the package
    // folder if it ever ran.
    w.loadPackage(writeSamplePackage("Hello */ VACUUM INTO '" + escaped + "' /*"), {});
    ASSERT_TRUE(w.isPackageLoaded());
    // A first run right after opening has the caret on the comments, and nothing may be written.
    w.runQuery(); // F5 right after opening: the caret is on the comments
    EXPECT_FALSE(QFile::exists(escaped));
    // Running with all the text selected must not write the file either.
    w.sqlEditorControl()->selectAll();
    w.runQuery();
    EXPECT_FALSE(QFile::exists(escaped));
    EXPECT_TRUE(w.sqlEditorControl()->text().contains("*/ VACUUM INTO"))
        << "the comments are shown as they are";
}

TEST_F(QueryWindowTest, ARunawayQueryShowsProgressAndCancelsWithEscape)
{
    QueryWindow &w = newWindow();
    w.loadPackage(writeSamplePackage(), {});
    setStatement(w, "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r)\n"
                    "SELECT count(*) FROM r");
    // The query holds the event loop; this timer plays the user who waits for the dialog and
    // presses Escape.
    QPointer<QProgressDialog> shown;
    // These are set from inside the timer, while `runQuery` is still running.
    bool busyWhileShown = false;
    // Checks every 20 ms for the dialog while the query holds the event loop.
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *dialog = w.findChild<QProgressDialog *>(QStringLiteral("dlgQueryProgress"));
        // The timer acts only once, on the first check that finds the dialog visible.
        if (shown || !dialog || !dialog->isVisible())
            return;
        shown = dialog;
        // The window must report itself busy while the dialog is up.
        busyWhileShown = w.isBusy();
        EXPECT_TRUE(dialog->isModal());
        EXPECT_TRUE(dialog->labelText().startsWith("Running query..."));
        // The dialog is made active so that the Escape key goes to it.
        QApplication::setActiveWindow(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    user.start();
    w.runQuery();
    user.stop();

    // The dialog is gone after Escape, and the window is no longer busy.
    ASSERT_TRUE(shown) << "the dialog appeared while the query ran";
    EXPECT_TRUE(busyWhileShown);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(w.isBusy());
    // A cancel leaves a message rather than a local result tab.
    EXPECT_EQ(child<QTextEdit>(w, "mmMessages")->toPlainText(), "The query was cancelled.");
    EXPECT_EQ(tabs(w),
              QStringList({" Data set 1 (package)", " Data set 2 (package)", " Messages"}));

    // The window goes on working, and a quick query shows no dialog.
    setStatement(w, "SELECT count(*) FROM ds1");
    // The next query runs normally and fills data set 3, now with the count 3.
    w.runQuery();
    ASSERT_TRUE(w.dataSet(3));
    EXPECT_EQ(w.dataSet(3)->table->displayText(0, 0), "3");
    // The QPointer still holds the same dialog object, which stays hidden because the quick query
    // never needed it.
    EXPECT_FALSE(shown->isVisible());
}

TEST(QueryWindowComments, BecomeABlockCommentWhenTheyHaveALine)
{
    // Empty comments give no block at all. A CR, an LF or a CR/LF each ends a line, so
    // "a\rb\nc\r\n\r\nd" gives a, b, c, an empty line and d, each indented by a tab.
    const struct {
        const char *comments;
        const char *block;
    } cases[] = {
        {"", ""},
        {"one", "/*\n\tone\n*/"},
        {"one\r\n", "/*\n\tone\n*/"},
        {"\r\n", "/*\n\t\n*/"},
        {"a\rb\nc\r\n\r\nd", "/*\n\ta\n\tb\n\tc\n\t\n\td\n*/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QueryWindow::commentBlock(QString::fromLatin1(c.comments)),
                  QString::fromLatin1(c.block))
            << c.comments;
}

TEST(QueryWindowComments, HoldingTheBlockEndTheyBecomeLineComments)
{
    // When any line holds the block end, every line is instead written as a "--" line comment with
    // a tab, so the block end cannot end a comment.
    const struct {
        const char *comments;
        const char *shown;
    } cases[] = {
        {"*/", "--\t*/"},
        {"Hello */ VACUUM INTO '/tmp/x' /*", "--\tHello */ VACUUM INTO '/tmp/x' /*"},
        {"a\r\n*/ SELECT 1;\r\n\r\n-- c", "--\ta\n--\t*/ SELECT 1;\n--\t\n--\t-- c"},
        {"x\r*/ DELETE FROM ds1 /*", "--\tx\n--\t*/ DELETE FROM ds1 /*"},
    };
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    for (const auto &c : cases) {
        const QString shown = QueryWindow::commentBlock(QString::fromLatin1(c.comments));
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.comments;
        // The engine finds nothing but comment in it.
        const QByteArray sql = shown.toUtf8();
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        // For text that holds only comments, SQLite prepares successfully but returns no
        // statement, which shows that nothing in the text can run.
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, &tail),
                  SQLITE_OK)
            << c.comments;
        EXPECT_EQ(statement, nullptr) << c.comments;
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

// The viewer on a real X display: the demo package opened through the start-up prompt, then a
// local query run with F5. Each time the pixels the X screen shows where the grid is must be
// the ones the grid paints. A widget left with its updates switched off passes every offscreen
// check (it still renders when asked to) but never reaches the screen; this is where it shows.

#include "app/widgets/main_window.h"
#include "app/widgets/package_open_controller.h"
#include "core/settings_store.h"
#include "core/shell_helpers.h"
#include "query/data_set_table_model.h"
#include "query/widgets/query_window.h"
#include "query/widgets/results_view.h"
#include "sqleditor/widgets/sql_lexer.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"
#include "support/main_window_fakes.h"
#include "widgetkit/package_load_progress_dialog.h"
#include "widgetkit/qscintilla.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

constexpr int kOpenLimitMs = 30000;
constexpr int kPaintLimitMs = 10000;

bool waitUntil(const std::function<bool()> &condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

/// What the grid paints against what the X screen shows at its place.
struct ScreenMatch {
    QImage painted;
    QImage onScreen;
    qsizetype differing = 0;
    qsizetype colours = 0; ///< distinct colours the grid paints: a grid with values has several

    bool matches() const
    {
        return !painted.isNull() && painted.size() == onScreen.size() && differing == 0;
    }
};

ScreenMatch compareWithScreen(QWidget *widget)
{
    ScreenMatch match;
    match.painted = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QScreen *screen = widget->screen();
    const QPoint at = widget->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
    match.onScreen = screen->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
                         .toImage()
                         .convertToFormat(QImage::Format_RGB32);
    if (match.painted.size() != match.onScreen.size()) {
        match.differing = -1;
        return match;
    }
    QSet<QRgb> colours;
    for (int y = 0; y < match.painted.height(); ++y) {
        const auto *painted = reinterpret_cast<const QRgb *>(match.painted.constScanLine(y));
        const auto *shown = reinterpret_cast<const QRgb *>(match.onScreen.constScanLine(y));
        for (int x = 0; x < match.painted.width(); ++x) {
            colours.insert(painted[x]);
            if (painted[x] != shown[x])
                ++match.differing;
        }
    }
    match.colours = colours.size();
    return match;
}

/// Waits for the screen to show what the widget paints (a repaint may still be on its way);
/// the last comparison when it never does.
ScreenMatch waitForScreenToMatch(QWidget *widget)
{
    ScreenMatch match;
    waitUntil(
        [&] {
            match = compareWithScreen(widget);
            return match.matches();
        },
        kPaintLimitMs);
    return match;
}

void sendKey(QWidget *target, int key)
{
    QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier);
    override.ignore();
    QApplication::sendEvent(target, &override);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

class RealDisplay : public ::testing::Test
{
  protected:
    RealDisplay()
    {
        QueryWindow::Services query;
        query.settings = &store;
        query.messages = &messages;
        query.lexer = &lexer;
        query.registerTempFile = [](const QString &) {};
        query.loadProgress = &loadProgress;
        factory = std::make_unique<QueryWindow::Factory>(query);
    }

    ~RealDisplay() override
    {
        if (main)
            main->closeAllQueryWindows();
    }

    /// The main window as main() makes it, shown; its start-up prompt answers `package`.
    /// `asMaximised` sizes it as a first run's maximised window would be with a window manager.
    MainWindow &start(const QString &package, bool asMaximised = true)
    {
        MainWindowServices services;
        services.settings = &store;
        services.messages = &messages;
        services.shell = &shell;
        services.files = &files;
        services.packageOpener = &opener;
        services.queryWindows = factory.get();
        files.packageAnswers = {package};
        main = std::make_unique<MainWindow>(services);
        if (asMaximised)
            main->resize(QGuiApplication::primaryScreen()->availableSize());
        main->show();
        return *main;
    }

    /// Saves both images into ROWCRATE_DISPLAY_OUT (after a failure: the temporary folder when
    /// that is not set); returns where they went.
    static QString keepImages(const char *name, const ScreenMatch &match, bool failed)
    {
        QString folder = qEnvironmentVariable("ROWCRATE_DISPLAY_OUT");
        if (folder.isEmpty() && !failed)
            return {};
        if (folder.isEmpty())
            folder = QDir::tempPath();
        const QString painted = QDir(folder).filePath(QStringLiteral("%1-painted.png").arg(name));
        const QString shown = QDir(folder).filePath(QStringLiteral("%1-screen.png").arg(name));
        match.painted.save(painted);
        match.onScreen.save(shown);
        return painted + QStringLiteral(", ") + shown;
    }

    static void expectOnScreen(const char *name, QWidget *grid)
    {
        ASSERT_TRUE(waitUntil([grid] { return grid->isVisible(); }, kPaintLimitMs)) << name;
        const ScreenMatch match = waitForScreenToMatch(grid);
        const QString images = keepImages(name, match, !match.matches());
        EXPECT_TRUE(match.matches())
            << name << ": " << match.differing << " of "
            << match.painted.width() * match.painted.height()
            << " pixels differ between the screen and the grid; images: " << images.toStdString();
        EXPECT_GE(match.colours, 3) << name << ": the grid paints its values";
    }

    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
    FakeMessageService messages;
    FakeDesktopShell desktop;
    ShellHelpers shell{desktop, messages};
    FakeFilePrompter files;
    PackageOpenController opener{messages, [](QByteArray &) { return false; }};
    SqlLexer lexer;
    PackageLoadProgressDialog loadProgress;
    std::unique_ptr<QueryWindow::Factory> factory;
    std::unique_ptr<MainWindow> main; // destroyed before everything it uses
};

TEST_F(RealDisplay, TheDemoPackageAndALocalQueryReachTheScreenAsTheirGridsPaintThem)
{
    const QString package = dir.filePath(QStringLiteral("demo.rcb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ROWCRATE_SOURCE_DIR "/examples/demo.rcb"), package));
    MainWindow &window = start(package);

    // The start-up timer runs "Load Rowcrate package", whose prompt answers the demo package.
    ASSERT_TRUE(waitUntil([&] { return window.queryWindowTabs()->count() == 1; }, kOpenLimitMs))
        << "the start-up prompt opened no package";
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle()->isExposed(); }, kPaintLimitMs));
    EXPECT_TRUE(messages.shown.isEmpty());
    auto *w = qobject_cast<QueryWindow *>(window.activeQueryWindow());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->dataSet(1).has_value());
    expectOnScreen("package", w->dataSet(1)->view->grid());

    // F5 in the editor on a statement of its own.
    QsciScintilla *editor = w->sqlEditorControl();
    editor->append(QStringLiteral("\n\nSELECT name, city, joined FROM ds1 ORDER BY name"));
    editor->setCursorPosition(editor->lines() - 1, 0);
    editor->setFocus();
    sendKey(editor, Qt::Key_F5);
    const auto *navigator = w->findChild<QTreeWidget *>(QStringLiteral("lvNavigator"));
    ASSERT_EQ(navigator->topLevelItemCount(), 4);
    EXPECT_EQ(navigator->topLevelItem(3)->text(0), "Data set (local SQL)");
    EXPECT_EQ(navigator->topLevelItem(3)->text(1), "6");
    ASSERT_TRUE(w->dataSet(4).has_value());
    expectOnScreen("local-sql", w->dataSet(4)->view->grid());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(RealDisplay, AFirstStartWithoutWindowManagerUsesMostOfTheScreenAndSortsByValue)
{
    const QString package = dir.filePath(QStringLiteral("demo.rcb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ROWCRATE_SOURCE_DIR "/examples/demo.rcb"), package));
    ASSERT_FALSE(QFile::exists(store.fileName())) << "a first start has no settings file";
    MainWindow &window = start(package, false);
    ASSERT_TRUE(waitUntil([&] { return window.queryWindowTabs()->count() == 1; }, kOpenLimitMs));
    QApplication::processEvents();

    // Nothing maximises a window without a window manager: the viewer sizes itself.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(window.width(), available.width() * 8 / 10);
    EXPECT_GE(window.height(), available.height() * 8 / 10);
    auto *w = qobject_cast<QueryWindow *>(window.activeQueryWindow());
    ASSERT_NE(w, nullptr);
    for (const QSplitter *splitter : w->findChildren<QSplitter *>()) {
        if (!splitter->isVisible())
            continue;
        const QList<int> sizes = splitter->sizes();
        for (int i = 0; i < sizes.size(); ++i) {
            if (!splitter->widget(i)->isVisible())
                continue;
            EXPECT_GT(sizes[i], 0) << splitter->objectName().toStdString() << " panel " << i;
        }
    }

    // A click on the currency column's header orders the rows by value.
    ResultsView *customers = w->dataSet(1)->view;
    const MemoryTable &table = customers->memData();
    int field = -1;
    for (int f = 0; f < table.fieldCount(); ++f) {
        if (table.field(f).name == QLatin1String("credit_limit"))
            field = f;
    }
    ASSERT_GE(field, 0);
    QHeaderView *header = customers->grid()->horizontalHeader();
    const int column = customers->model()->columnOfField(field);
    customers->grid()->scrollTo(customers->model()->index(0, column));
    QApplication::processEvents();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    ASSERT_EQ(customers->sortMarkedField(), field);
    std::vector<double> values;
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        if (!table.isNull(table.rowAt(row), field))
            values.push_back(table.value(table.rowAt(row), field).toDouble());
    }
    ASSERT_GE(values.size(), 3u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

} // namespace

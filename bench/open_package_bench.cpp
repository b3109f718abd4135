// A package of 1,000,000 rows x 8 columns through the viewer's own paths: opening it from the
// main window until the grid has painted, opening and closing it again and again while watching
// the resident memory, and "Run query" with a GROUP BY over it beside the sqlite3 shell running
// the same statement on the extracted table file.
// Run with QT_QPA_PLATFORM=offscreen; the package is written once into a temporary folder.
#include "app/widgets/file_prompter.h"
#include "app/widgets/main_window.h"
#include "app/widgets/package_open_controller.h"
#include "core/message_service.h"
#include "core/settings_store.h"
#include "packages/package_writer.h"
#include "packages/table_store.h"
#include "query/widgets/query_window.h"
#include "query/widgets/results_view.h"
#include "widgetkit/package_load_progress_dialog.h"
#include "widgetkit/qscintilla.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

using namespace rowcrate;

namespace
{

/// ROWCRATE_BENCH_ROWS makes a smaller package (for profiling runs).
const qsizetype kRows = qEnvironmentVariableIsSet("ROWCRATE_BENCH_ROWS")
                            ? qEnvironmentVariableIntValue("ROWCRATE_BENCH_ROWS")
                            : 1'000'000;
const QString kGroupBy = QStringLiteral(
    "SELECT city, count(*) AS n, sum(amount) AS total, max(created) AS last FROM ds1 "
    "GROUP BY city");

class SilentMessages : public MessageService
{
  public:
    void showMessage(MessageKind, const QString &first, const QString &second) override
    {
        qWarning("message: %s %s", qPrintable(first), qPrintable(second));
    }
    void showErrorBox(const QString &first, const QString &second) override
    {
        qWarning("error: %s %s", qPrintable(first), qPrintable(second));
    }
    void showAboutBox() override {}
    void setReleaseDate(const QDate &) override {}
};

class NoFiles : public FilePrompter
{
  public:
    QString openPackageFile(QWidget *) override { return {}; }
    QString openScriptFile(QWidget *) override { return {}; }
};

/// id, name, city (10,007 values), amount, qty, created, vip, remark; plus the row identifier.
MemoryTable makeTable(qsizetype rows)
{
    MemoryTable t;
    t.setFields(
        {FieldDef::of("id", FieldType::Integer), FieldDef::of("name", FieldType::String, 40),
         FieldDef::of("city", FieldType::String, 20), FieldDef::of("amount", FieldType::Float),
         FieldDef::of("qty", FieldType::Integer), FieldDef::of("created", FieldType::DateTime),
         FieldDef::of("vip", FieldType::Boolean), FieldDef::of("remark", FieldType::Memo),
         FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    t.reserveRows(static_cast<size_t>(rows));
    QString text;
    for (qsizetype r = 0; r < rows; ++r) {
        t.appendRow();
        t.setInt(r, 0, r * 7919 % 1000003);
        text.fill(QChar(static_cast<char16_t>(u'a' + r % 26)), 3 + (r * 31) % 38);
        t.setText(r, 1, text);
        t.setText(r, 2, QStringLiteral("city %1").arg(r * 31 % 10007));
        t.setFloat(r, 3, static_cast<double>(r % 100000) / 7.0);
        t.setInt(r, 4, r % 97);
        t.setDateTimeMsecs(r, 5, 1'000'000'000'000 + r * 60'000);
        t.setBool(r, 6, r % 3 == 0);
        text.fill(QChar(u'x'), (r * 13) % 20);
        t.setText(r, 7, text);
        t.setInt(r, 8, r + 1);
    }
    return t;
}

/// The package, written on first use.
const QString &packageFile()
{
    static QTemporaryDir dir;
    static QString file;
    if (file.isEmpty()) {
        const MemoryTable table = makeTable(kRows);
        std::vector<PackageDataSetInput> inputs(1);
        inputs[0].table = &table;
        inputs[0].sql = QStringLiteral("SELECT * FROM big");
        PackageWriteOptions options;
        options.outputPath = dir.filePath(QStringLiteral("big.rcb"));
        auto store = TableStore::create();
        const PackageWriter::Result written =
            PackageWriter().write(inputs, options, *store, [](const QString &) {});
        if (!written.success)
            qFatal("cannot write the package: %s", qPrintable(written.errorText));
        file = options.outputPath;
    }
    return file;
}

/// Counts paint events of one widget.
class PaintCounter : public QObject
{
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Viewer {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    SilentMessages messages;
    NoFiles files;
    PackageOpenController opener{messages, [](QByteArray &) { return false; }};
    std::unique_ptr<QueryWindow::Factory> factory;
    std::unique_ptr<MainWindow> window;

    std::unique_ptr<PackageLoadProgressDialog> progress;

    explicit Viewer(bool withProgressDialog = false)
    {
        QueryWindow::Services query;
        query.settings = &settings;
        query.messages = &messages;
        if (withProgressDialog) {
            progress = std::make_unique<PackageLoadProgressDialog>();
            query.loadProgress = progress.get();
        }
        factory = std::make_unique<QueryWindow::Factory>(query);
        MainWindowServices services;
        services.settings = &settings;
        services.messages = &messages;
        services.files = &files;
        services.packageOpener = &opener;
        services.queryWindows = factory.get();
        window = std::make_unique<MainWindow>(services);
        window->resize(1366, 800);
        window->show();
        QCoreApplication::processEvents();
    }
    ~Viewer() { window->closeAllQueryWindows(); }
};

/// From "open this package" until the first data set's grid has painted on screen; with the
/// argument 1 the load progress dialog follows the load (shown after its delay, repainted at
/// its interval), with 0 nothing does.
void BM_OpenPackageToFirstPaint(benchmark::State &state)
{
    const QString &file = packageFile();
    Viewer viewer(state.range(0) != 0);
    for (auto _ : state) {
        viewer.window->openPackage(file);
        auto *query = qobject_cast<QueryWindow *>(viewer.window->activeQueryWindow());
        if (!query || !query->dataSet(1)) {
            state.SkipWithError("the package did not open");
            break;
        }
        QWidget *viewport = query->dataSet(1)->view->grid()->viewport();
        PaintCounter counter;
        viewport->installEventFilter(&counter);
        viewport->update();
        while (counter.paints == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        viewport->removeEventFilter(&counter);

        state.PauseTiming();
        viewer.window->closeAllQueryWindows();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(kRows);
    state.counters["package_MB"] = static_cast<double>(QFileInfo(file).size()) / 1e6;
    state.SetLabel(state.range(0) != 0 ? "with progress dialog" : "without progress dialog");
}
BENCHMARK(BM_OpenPackageToFirstPaint)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

/// Resident memory of this process in MB, from /proc/self/status.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

/// Opens the package and closes its query window ("Close query window") five times; resident
/// memory after each open and each close, against the memory after the first open.
void BM_OpenCloseFiveTimesResidentMemory(benchmark::State &state)
{
    const QString &file = packageFile();
    Viewer viewer;
    const double before = residentMegabytes();
    std::vector<double> opened;
    std::vector<double> closed;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            viewer.window->openPackage(file);
            QCoreApplication::processEvents();
            opened.push_back(residentMegabytes());
            if (!viewer.window->closeQueryWindow(0)) {
                state.SkipWithError("the window did not close");
                return;
            }
            QCoreApplication::processEvents();
            closed.push_back(residentMegabytes());
        }
    }
    state.counters["rss_before_MB"] = before;
    for (size_t i = 0; i < opened.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        state.counters["rss_open" + n + "_MB"] = opened[i];
        state.counters["rss_closed" + n + "_MB"] = closed[i];
    }
    state.counters["last_close_vs_first_open"] = closed.back() / opened.front();
}
BENCHMARK(BM_OpenCloseFiveTimesResidentMemory)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

struct LoadedWindow {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    SilentMessages messages;
    std::unique_ptr<QueryWindow> window;

    LoadedWindow()
    {
        QueryWindow::Services services;
        services.settings = &settings;
        services.messages = &messages;
        window = std::make_unique<QueryWindow>(services);
        window->resize(1000, 700);
        window->show();
        window->loadPackage(packageFile(), {});
        window->sqlEditorControl()->setText(kGroupBy);
        window->sqlEditorControl()->setCursorPosition(0, 0);
    }
};

LoadedWindow &loadedWindow()
{
    static LoadedWindow *loaded = new LoadedWindow; // kept to the end of the run
    return *loaded;
}

/// "Run query" on the GROUP BY: statement, engine, copy into the local result view.
void BM_RunQueryGroupBy(benchmark::State &state)
{
    QueryWindow &w = *loadedWindow().window;
    for (auto _ : state)
        w.runLocalQuery();
    const std::optional<DataSetRef> local = w.dataSet(2);
    state.counters["result_rows"] = local ? static_cast<double>(local->table->rowCount()) : -1;
}
BENCHMARK(BM_RunQueryGroupBy)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// The sqlite3 shell on the extracted table file, start to exit, result rows discarded. Wall
/// time is the iteration time; counters: the shell's CPU time (child_cpu_ms) and what its
/// ".timer" reports for the statement alone (stmt_real_ms, stmt_cpu_ms).
void BM_Sqlite3ShellGroupBy(benchmark::State &state)
{
    const QString table = loadedWindow().window->tableStore()->tablePath(QStringLiteral("ds1"));
    const QByteArray script = ".timer on\n.output /dev/null\n" + kGroupBy.toUtf8() + ";\n";
    static const QRegularExpression timer(
        QStringLiteral("Run Time: real ([0-9.]+) user ([0-9.]+) sys ([0-9.]+)"));
    double cpu = 0, statementReal = 0, statementCpu = 0;
    for (auto _ : state) {
        const double before = childCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), table});
        shell.write(script);
        shell.closeWriteChannel();
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        cpu += childCpuSeconds() - before;
        const QRegularExpressionMatch m =
            timer.match(QString::fromUtf8(shell.readAllStandardOutput()));
        if (!m.hasMatch()) {
            state.SkipWithError("no timer line from sqlite3");
            break;
        }
        statementReal += m.captured(1).toDouble();
        statementCpu += m.captured(2).toDouble() + m.captured(3).toDouble();
    }
    using benchmark::Counter;
    state.counters["table_MB"] = static_cast<double>(QFileInfo(table).size()) / 1e6;
    state.counters["child_cpu_ms"] = Counter(cpu * 1000, Counter::kAvgIterations);
    state.counters["stmt_real_ms"] = Counter(statementReal * 1000, Counter::kAvgIterations);
    state.counters["stmt_cpu_ms"] = Counter(statementCpu * 1000, Counter::kAvgIterations);
}
BENCHMARK(BM_Sqlite3ShellGroupBy)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

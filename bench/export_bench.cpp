// Export figures on a million rows of 8 columns, each beside the sqlite3
// shell doing the same kind of work on the same data.
#include "core/memory_table.h"
#include "output/export_to_sqlite.h"
#include "output/html_export_writer.h"
#include "output/html_template.h"
#include "output/text_export_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace rowcrate;

namespace
{

constexpr qsizetype kRows = 1'000'000;

// Same shape as the wide table in core_bench, with a Boolean last column. The description holds no
// comma, so a comma-separated export of it needs no quoting.
MemoryTable makeTable()
{
    MemoryTable t;
    t.setFields({FieldDef::of("id", FieldType::Integer), FieldDef::of("qty", FieldType::LargeInt),
                 FieldDef::of("code", FieldType::WideString, 16),
                 FieldDef::of("descr", FieldType::WideMemo),
                 FieldDef::of("price", FieldType::Float), FieldDef::of("ratio", FieldType::Float),
                 FieldDef::of("at", FieldType::DateTime), FieldDef::of("ok", FieldType::Boolean)});
    t.reserveRows(static_cast<size_t>(kRows));
    uint32_t seed = 12345;
    for (qsizetype i = 0; i < kRows; ++i) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype r = t.appendRow();
        t.setInt(r, 0, i);
        t.setInt(r, 1, seed % 1000);
        t.setText(r, 2, QStringLiteral("C%1").arg(seed % 100000, 6, 10, QChar(u'0')));
        t.setText(
            r, 3,
            QStringLiteral("Item %1 described at some length batch %2").arg(seed).arg(i % 97));
        t.setFloat(r, 4, (seed % 100000) / 100.0);
        t.setFloat(r, 5, i * 0.001);
        t.setDateTimeMsecs(r, 6, 1'400'000'000'000LL + (seed % 1'000'000) * 1000LL);
        // Every tenth row leaves "ok" unset; the others alternate with the low bit of the seed.
        if (i % 10 != 0)
            t.setBool(r, 7, seed % 2);
    }
    return t;
}

// Member order matters: dir is initialized before sourceDb, whose initializer calls dir.filePath.
// The constructor writes the table once to source.db, which the shell benchmarks then read.
struct Fixture {
    QTemporaryDir dir;
    MemoryTable table = makeTable();
    QString sourceDb = dir.filePath("source.db");

    Fixture()
    {
        ExportToSQLite exporter;
        exporter.openExportDatabase(sourceDb, true, true, true);
        exporter.exportTable(table, QStringLiteral("t"));
    }
};

Fixture &fixture()
{
    // Built on the first call, which every benchmark makes before its timed loop. It lives until
    // exit, and the temporary directory goes with it.
    static Fixture f;
    return f;
}

/// CPU seconds (user + system) used so far by finished child processes.
double childCpuSeconds()
{
    rusage usage{};
    // RUSAGE_CHILDREN covers only children that have ended and been waited for, which runShell
    // does before returning.
    getrusage(RUSAGE_CHILDREN, &usage);
    // Seconds and microseconds are summed separately: user 1 s 600,000 µs plus system 0 s 500,000
    // µs gives 1 + 1.1 = 2.1 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// The machine is shared, so wall time is noisy: shell runs also report the
/// CPU time the shell used, to set beside the CPU time of the in-process runs.
void reportChildCpu(benchmark::State &state, double before)
{
    // Per-iteration average: 1.5 s of shell CPU over 3 iterations reports 500 ms.
    state.counters["shell_cpu_ms"] =
        (childCpuSeconds() - before) * 1000.0 / double(state.iterations());
}

// The script goes to the shell's standard input. Closing the write channel sends end-of-file, so
// the shell exits after the last command. The wait has no timeout. If sqlite3 is not found on
// PATH, the program name is empty, start fails and the result is false.
bool runShell(const QStringList &arguments, const QByteArray &script)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), arguments);
    p.write(script);
    p.closeWriteChannel();
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

double megabytes(const QString &file)
{
    // A missing file reports 0; megabytes are decimal.
    return QFileInfo(file).size() / 1e6;
}

void BM_TextExport(benchmark::State &state)
{
    Fixture &f = fixture();
    // The same path is overwritten each iteration; the MB counter reads the file left by the last
    // one.
    const QString out = f.dir.filePath("out.txt");
    for (auto _ : state) {
        if (!TextExportWriter().write(f.table, out, QLatin1Char(','), false).ok())
            state.SkipWithError("export failed");
    }
    state.counters["MB"] = megabytes(out);
}

/// The same file with a blank as separator: every description and date-time holds one, so
/// about a quarter of all values are quoted. Beside BM_TextExport (nothing quoted) it shows
/// what quoting costs.
void BM_TextExportQuotingEveryDescription(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString out = f.dir.filePath("out-quoted.txt");
    for (auto _ : state) {
        if (!TextExportWriter().write(f.table, out, QLatin1Char(' '), false).ok())
            state.SkipWithError("export failed");
    }
    state.counters["MB"] = megabytes(out);
}

/// HTML export with the built-in template (UTF-8), and with a template declaring windows-1252
/// (every piece goes through iconv) or shift_jis (a multi-byte set).
void BM_HtmlExport(benchmark::State &state, const char *charset)
{
    Fixture &f = fixture();
    const QString out = f.dir.filePath("out.html");
    QStringList lines = HtmlTemplate::builtInDefault();
    // Inserting at index 2 requires the built-in template to have at least two lines. A null
    // charset leaves the template as it is.
    if (charset != nullptr)
        lines.insert(2, QStringLiteral("<meta charset=\"%1\">").arg(QLatin1String(charset)));
    for (auto _ : state) {
        if (!HtmlExportWriter().write(f.table, out, lines).ok())
            state.SkipWithError("export failed");
    }
    state.counters["MB"] = megabytes(out);
}

void BM_ShellCsv(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString out = f.dir.filePath("out.csv");
    // Header row on, CSV mode, and ".once" sending only the next query's output into the file.
    const QByteArray script =
        ".headers on\n.mode csv\n.once '" + out.toUtf8() + "'\nSELECT * FROM t;\n";
    // Taken once before the loop, so the counter covers all iterations together.
    const double before = childCpuSeconds();
    for (auto _ : state) {
        if (!runShell({f.sourceDb}, script))
            state.SkipWithError("sqlite3 failed");
    }
    reportChildCpu(state, before);
    state.counters["MB"] = megabytes(out);
}

void BM_SqliteExport(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString out = f.dir.filePath("export.db");
    for (auto _ : state) {
        // The old database is deleted outside the timed region, so every export starts from no
        // file.
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
        ExportToSQLite exporter;
        if (!exporter.openExportDatabase(out, true, true, true) ||
            !exporter.exportTable(f.table, QStringLiteral("t")))
            state.SkipWithError("export failed");
    }
    state.counters["MB"] = megabytes(out);
}

void BM_ShellCopy(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString out = f.dir.filePath("copy.db");
    // The shell opens copy.db as its main database and copies the attached source table in one
    // statement.
    const QByteArray script =
        "ATTACH '" + f.sourceDb.toUtf8() + "' AS s;\nCREATE TABLE t AS SELECT * FROM s.t;\n";
    const double before = childCpuSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
        if (!runShell({out}, script))
            state.SkipWithError("sqlite3 failed");
    }
    reportChildCpu(state, before);
    state.counters["MB"] = megabytes(out);
}

/// The shell loading the CSV of BM_ShellCsv through its own per-row INSERT:
/// the same mechanism as the export, for context beside the bulk copy.
void BM_ShellImport(benchmark::State &state)
{
    Fixture &f = fixture();
    // Written by BM_ShellCsv in the same fixture directory. Registration order runs that benchmark
    // first, but a filter that leaves it out makes the existence check fail.
    const QString csv = f.dir.filePath("out.csv");
    const QString out = f.dir.filePath("import.db");
    // The column types are declared in advance, and --skip 1 drops the header line that ".headers
    // on" wrote.
    const QByteArray script = "CREATE TABLE t(id INTEGER, qty INTEGER, code TEXT, descr TEXT, "
                              "price REAL, ratio REAL, at DATETIME, ok BOOLEAN);\n"
                              ".import --csv --skip 1 '" +
                              csv.toUtf8() + "' t\n";
    const double before = childCpuSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
        if (!QFile::exists(csv) || !runShell({out}, script))
            state.SkipWithError("sqlite3 failed (BM_ShellCsv must run first)");
    }
    reportChildCpu(state, before);
    state.counters["MB"] = megabytes(out);
}

} // namespace

// Shell benchmarks do their work in a child process that process CPU time would not include, so
// every benchmark here reports wall time, with the shell's CPU time added as a counter.
BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TextExportQuotingEveryDescription)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HtmlExport, utf8, nullptr)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HtmlExport, windows1252, "windows-1252")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HtmlExport, shift_jis, "shift_jis")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_ShellCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SqliteExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ShellCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ShellImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();

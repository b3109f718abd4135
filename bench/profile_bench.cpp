// Profiling one column of 1,000,000 rows (NULLs, exact distinct count, extremes, mean, the ten
// most frequent values, histogram) against the sqlite3 shell's
//   SELECT count(DISTINCT c), min(c), max(c), count(c) FROM t
// on the same column of a database file, process start included, and against the same
// statement through the SQLite library in this process. Run with QT_QPA_PLATFORM=offscreen.
#include "core/memory_table.h"
#include "query/column_profiler.h"
#include "query/value_counts.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

using namespace rowcrate;

namespace
{

// Shared by makeTable and databasePath, so the in-memory table and the database file hold the same
// rows.
constexpr qsizetype kRows = 1'000'000;

/// Four columns as they come in query results: integers with 100,000 distinct values, floats
/// with 1,000,000, city-like texts with 10,007, date-times one a minute; every 50th cell NULL.
MemoryTable makeTable()
{
    MemoryTable t;
    t.setFields({FieldDef::of("n", FieldType::Integer), FieldDef::of("x", FieldType::Float),
                 FieldDef::of("city", FieldType::String, 20),
                 FieldDef::of("at", FieldType::DateTime)});
    t.reserveRows(size_t(kRows));
    for (qsizetype r = 0; r < kRows; ++r) {
        t.appendRow();
        // Every 50th row (49, 99, …) is appended but given no values, which gives 20,000 rows
        // whose four cells stay NULL.
        if (r % 50 == 49)
            continue;
        // For example, row 1 gets 7919 and row 2 gets 15838; the modulus keeps values below
        // 100,003.
        t.setInt(r, 0, r * 7919 % 100'003);
        t.setFloat(r, 1, double(r * 104'729 % 1'000'003) / 7.0);
        t.setText(r, 2, QStringLiteral("city %1").arg(r * 31 % 10'007));
        // Each row is 60,000 ms after the previous one, so row r is r minutes after the base time.
        t.setDateTimeMsecs(r, 3, 1'600'000'000'000 + r * 60'000);
    }
    return t;
}

const MemoryTable &table()
{
    // Built once, on the first call. BM_Profile calls table() and rows() before its loop so this
    // cost falls outside the timed iterations.
    static const MemoryTable t = makeTable();
    return t;
}

const std::vector<uint32_t> &rows()
{
    // Calls table(), so the table is built first; the vector is computed once and shared by every
    // benchmark.
    static const std::vector<uint32_t> r = ColumnProfiler::shownRows(table());
    return r;
}

/// The same four columns in a database file (texts as TEXT, date-times as ISO text).
const QString &databasePath()
{
    // Static, so the database file lasts until the program exits and is reused by every SQLite
    // benchmark.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("profile.db");
        sqlite3 *db = nullptr;
        sqlite3_open(p.toUtf8().constData(), &db);
        // BEGIN opens one transaction for the million inserts, committed once after the loop.
        sqlite3_exec(db, "CREATE TABLE t(n INTEGER, x REAL, city TEXT, at TEXT); BEGIN", nullptr,
                     nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?)", -1, &insert, nullptr);
        const MemoryTable &t = table();
        for (qsizetype r = 0; r < kRows; ++r) {
            for (int c = 0; c < 4; ++c) {
                // NULL cells go in as SQL NULL, so count(c) and count(DISTINCT c) skip them.
                if (t.isNull(r, c)) {
                    sqlite3_bind_null(insert, c + 1);
                    continue;
                }
                // Columns 0 and 1 keep their numeric type. Texts and date-times are bound as
                // display text, and SQLITE_TRANSIENT makes SQLite copy the temporary UTF-8 buffer
                // before it is destroyed.
                if (c == 0)
                    sqlite3_bind_int64(insert, 1, t.intValue(r, 0));
                else if (c == 1)
                    sqlite3_bind_double(insert, 2, t.floatValue(r, 1));
                else
                    sqlite3_bind_text(insert, c + 1, t.displayText(r, c).toUtf8().constData(), -1,
                                      SQLITE_TRANSIENT);
            }
            sqlite3_step(insert);
            // Resetting lets the one prepared statement be reused for the next row; all four
            // parameters are bound again each time.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return p;
    }();
    return path;
}

// Indexed by the benchmark argument 0 to 3, which is also the field number.
const char *const kColumns[] = {"n", "x", "city", "at"};

void BM_Profile(benchmark::State &state)
{
    const int field = int(state.range(0));
    const ColumnProfiler profiler;
    table();
    rows();
    for (auto _ : state) {
        const ColumnProfile p = profiler.profile(table(), field, rows());
        benchmark::DoNotOptimize(p.distinct);
    }
    state.SetLabel(kColumns[field]);
}
// DenseRange(0, 3) registers one run per column, with a fixed five iterations each.
BENCHMARK(BM_Profile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CountValues(benchmark::State &state)
{
    const int field = int(state.range(0));
    for (auto _ : state) {
        // A fresh output table each iteration, so every build starts from empty.
        MemoryTable out;
        ValueCounts::build(table(), field, rows(), out);
        benchmark::DoNotOptimize(out.rowCount());
    }
    state.SetLabel(kColumns[field]);
}
BENCHMARK(BM_CountValues)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

QString statement(int field)
{
    // All four %1 take the column name, e.g. field 2 gives "SELECT count(DISTINCT city),
    // min(city), max(city), count(city) FROM t".
    return QStringLiteral("SELECT count(DISTINCT %1), min(%1), max(%1), count(%1) FROM t")
        .arg(QLatin1String(kColumns[field]));
}

void BM_SqliteShell(benchmark::State &state)
{
    const int field = int(state.range(0));
    // Builds the database before the loop, so only the shell runs are timed.
    const QString path = databasePath();
    for (auto _ : state) {
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        // A new process each iteration, so process start and opening the file count in the time.
        shell.start("sqlite3", {"-readonly", path, statement(field)});
        // Waits with no timeout; a failed start or a non-zero exit marks the run as skipped.
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
            state.SkipWithError("sqlite3 shell failed");
    }
    state.SetLabel(kColumns[field]);
}
BENCHMARK(BM_SqliteShell)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SqliteLibrary(benchmark::State &state)
{
    const int field = int(state.range(0));
    sqlite3 *db = nullptr;
    // Opened once outside the loop, so the timing covers only prepare, step and finalize.
    sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = statement(field).toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &q, nullptr);
        // One step yields the single aggregate row; column 0 is the distinct count.
        sqlite3_step(q);
        benchmark::DoNotOptimize(sqlite3_column_int64(q, 0));
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    state.SetLabel(kColumns[field]);
}
BENCHMARK(BM_SqliteLibrary)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

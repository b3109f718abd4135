// Table store timings on 1,000,000 rows x 8 columns, and the scan speed of an
// attached table file against a proxy virtual table over the same file.
#include "packages/table_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>

using namespace rowcrate;

namespace
{

// Each open and scan check compares its row count with this value and reports any other count as
// an error.
constexpr int kRows = 1'000'000;
// bigTable fills code with "C0" to "C99", so each group-by run expects exactly 100 result rows.
const char kGroupBy[] =
    "SELECT code, count(*), sum(price), avg(qty), max(stamp) FROM ds1 GROUP BY code";
// Reads four columns in one pass. count(ratio) counts only the rows where bigTable set ratio,
// which is nine in ten rows.
const char kScan[] = "SELECT count(*), sum(qty), sum(length(descr)), count(ratio) FROM ds1";

MemoryTable bigTable()
{
    MemoryTable t;
    // The column indexes in the set calls below follow this field order: 0 is id and 7 is flag.
    t.setFields(
        {FieldDef::of("id", FieldType::Integer), FieldDef::of("qty", FieldType::Integer),
         FieldDef::of("code", FieldType::String, 10), FieldDef::of("descr", FieldType::String, 200),
         FieldDef::of("price", FieldType::Float), FieldDef::of("ratio", FieldType::Float),
         FieldDef::of("stamp", FieldType::DateTime), FieldDef::of("flag", FieldType::Boolean)});
    // All rows are reserved up front, so appendRow does not regrow storage a million times. For
    // example, row 12 gets qty 12, code "C12", price 3.0, ratio 1/13, a stamp twelve minutes after
    // base and flag true.
    t.reserveRows(kRows);
    const qint64 base = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (int r = 0; r < kRows; ++r) {
        const qsizetype i = t.appendRow();
        t.setInt(i, 0, r);
        t.setInt(i, 1, r % 997);
        t.setText(i, 2, QStringLiteral("C%1").arg(r % 100));
        t.setText(i, 3,
                  QStringLiteral("Item %1 described at some length, with words and more words "
                                 "to make a long text column")
                      .arg(r));
        t.setFloat(i, 4, r * 0.25);
        // Every tenth row leaves ratio unset.
        if (r % 10 != 0)
            t.setFloat(i, 5, 1.0 / (r + 1));
        t.setDateTimeMsecs(i, 6, base + qint64(r) * 60'000);
        t.setBool(i, 7, r % 3 == 0);
    }
    return t;
}

/// One store holding the big table as ds1, made once; the source table is
/// dropped so later timings run without it in memory.
TableStore &filledStore()
{
    // The lambda runs once, on the first call, so only the first benchmark that needs the store
    // pays for building a million rows. qFatal ends the run because every later timing would read
    // a missing table.
    static std::unique_ptr<TableStore> store = [] {
        auto s = TableStore::create();
        const auto r = s->createTableFrom("ds1", bigTable());
        if (!r)
            qFatal("createTableFrom failed: %s", qPrintable(r.errorText));
        return s;
    }();
    return *store;
}

void BM_CreateTableFrom(benchmark::State &state)
{
    // The table is built before the loop, so only the store write is timed. Each iteration writes
    // ds1 again into the same store, and the MB counter is the resulting file size in decimal
    // megabytes.
    const MemoryTable table = bigTable();
    auto store = TableStore::create();
    for (auto _ : state) {
        const auto r = store->createTableFrom("ds1", table);
        if (!r)
            state.SkipWithError(qPrintable(r.errorText));
    }
    state.counters["MB"] = double(QFile(store->tablePath("ds1")).size()) / 1e6;
}
BENCHMARK(BM_CreateTableFrom)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenTable(benchmark::State &state)
{
    TableStore &store = filledStore();
    for (auto _ : state) {
        MemoryTable table;
        const auto r = store.openTable("ds1", table);
        if (!r || table.rowCount() != kRows)
            state.SkipWithError(qPrintable(r.errorText));
    }
}
BENCHMARK(BM_OpenTable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GroupByOpenQuery(benchmark::State &state)
{
    TableStore &store = filledStore();
    for (auto _ : state) {
        MemoryTable result;
        const auto r = store.openQuery(kGroupBy, result);
        if (!r || result.rowCount() != 100)
            state.SkipWithError(qPrintable(r.errorText));
    }
}
BENCHMARK(BM_GroupByOpenQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The same statement in the sqlite3 shell, process start included.
void BM_GroupBySqliteShell(benchmark::State &state)
{
    const QString path = filledStore().tablePath("ds1");
    for (auto _ : state) {
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        // The run passes the table file and the statement as arguments and discards the 100 result
        // lines, so it times the shell's start, query and exit.
        shell.start("sqlite3", {"-readonly", path, kGroupBy});
        // The timeout is 120,000 ms, and a timeout counts the same as a nonzero exit.
        if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
            state.SkipWithError("sqlite3 shell failed");
    }
}
BENCHMARK(BM_GroupBySqliteShell)->Unit(benchmark::kMillisecond)->Iterations(5);

// A proxy virtual table: each instance runs "SELECT * FROM <table>" on a
// connection of its own and hands the values on. It lifts the attach limit at
// the price measured below.
struct ProxyTable {
    // base must come first: SQLite passes the sqlite3_vtab pointer back, and the callbacks
    // reinterpret it as the whole ProxyTable.
    sqlite3_vtab base{};
    // The inner connection is opened read-only in proxyConnect and closed in proxyDisconnect.
    sqlite3 *inner = nullptr;
    std::string table;
};
struct ProxyCursor {
    sqlite3_vtab_cursor base{};
    sqlite3_stmt *statement = nullptr;
    // proxyNext sets eof once sqlite3_step returns anything but SQLITE_ROW.
    bool eof = false;
    // rowid counts steps: proxyFilter sets it to 0, and its proxyNext makes the first row 1.
    sqlite3_int64 rowid = 0;
};

int proxyConnect(sqlite3 *db, void *, int argc, const char *const *argv, sqlite3_vtab **out,
                 char **)
{
    // argv[0] to argv[2] hold the module, schema and table names, so the USING arguments start at
    // argv[3]: argv[3] is the path and argv[4] the table name, both still quoted.
    if (argc < 5)
        return SQLITE_ERROR;
    auto *t = new ProxyTable;
    std::string path(argv[3]), name(argv[4]);
    // Drops the first and last character, so "'/tmp/t.db'" becomes /tmp/t.db.
    path = path.substr(1, path.size() - 2); // unquote
    name = name.substr(1, name.size() - 2);
    t->table = name;
    if (sqlite3_open_v2(path.c_str(), &t->inner, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return SQLITE_ERROR;
    sqlite3_stmt *columns = nullptr;
    // The statement is prepared only to read its column names and is never stepped.
    sqlite3_prepare_v2(t->inner, ("SELECT * FROM \"" + name + "\"").c_str(), -1, &columns, nullptr);
    // The declared schema lists column names without types, and every value passes through with
    // its own type.
    std::string schema = "CREATE TABLE x(";
    for (int i = 0; i < sqlite3_column_count(columns); ++i)
        schema += (i ? ", \"" : "\"") + std::string(sqlite3_column_name(columns, i)) + "\"";
    sqlite3_finalize(columns);
    sqlite3_declare_vtab(db, (schema + ")").c_str());
    *out = &t->base;
    return SQLITE_OK;
}
int proxyDisconnect(sqlite3_vtab *v)
{
    auto *t = reinterpret_cast<ProxyTable *>(v);
    sqlite3_close(t->inner);
    delete t;
    return SQLITE_OK;
}
int proxyBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    // No constraint is marked as used, so every query on the proxy is a full scan through
    // proxyFilter.
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}
int proxyOpen(sqlite3_vtab *v, sqlite3_vtab_cursor **out)
{
    auto *t = reinterpret_cast<ProxyTable *>(v);
    auto *c = new ProxyCursor;
    // Each cursor prepares its own statement on the table's inner connection.
    sqlite3_prepare_v2(t->inner, ("SELECT * FROM \"" + t->table + "\"").c_str(), -1, &c->statement,
                       nullptr);
    *out = &c->base;
    return SQLITE_OK;
}
int proxyClose(sqlite3_vtab_cursor *cursor)
{
    auto *c = reinterpret_cast<ProxyCursor *>(cursor);
    sqlite3_finalize(c->statement);
    delete c;
    return SQLITE_OK;
}
int proxyNext(sqlite3_vtab_cursor *cursor)
{
    auto *c = reinterpret_cast<ProxyCursor *>(cursor);
    c->eof = sqlite3_step(c->statement) != SQLITE_ROW;
    ++c->rowid;
    return SQLITE_OK;
}
// proxyFilter ignores the index arguments. The reset rewinds the statement so that a repeated scan
// starts at the first row, and proxyNext loads that row before SQLite asks xEof.
int proxyFilter(sqlite3_vtab_cursor *cursor, int, const char *, int, sqlite3_value **)
{
    auto *c = reinterpret_cast<ProxyCursor *>(cursor);
    sqlite3_reset(c->statement);
    c->rowid = 0;
    return proxyNext(cursor);
}
int proxyEof(sqlite3_vtab_cursor *cursor)
{
    return reinterpret_cast<ProxyCursor *>(cursor)->eof;
}
int proxyColumn(sqlite3_vtab_cursor *cursor, sqlite3_context *context, int i)
{
    // Passes the inner statement's current value of column i straight to the outer query. This
    // per-value hop is the cost the scan timings compare.
    sqlite3_result_value(
        context, sqlite3_column_value(reinterpret_cast<ProxyCursor *>(cursor)->statement, i));
    return SQLITE_OK;
}
int proxyRowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *rowid)
{
    *rowid = reinterpret_cast<ProxyCursor *>(cursor)->rowid;
    return SQLITE_OK;
}

sqlite3_module makeProxyModule()
{
    sqlite3_module m;
    // Zeroing leaves every callback not set below null, including xUpdate, so the table takes no
    // writes.
    std::memset(&m, 0, sizeof m);
    m.xCreate = proxyConnect;
    // Both CREATE VIRTUAL TABLE and later connections run the same setup.
    m.xConnect = proxyConnect;
    m.xBestIndex = proxyBestIndex;
    m.xDisconnect = proxyDisconnect;
    m.xDestroy = proxyDisconnect;
    m.xOpen = proxyOpen;
    m.xClose = proxyClose;
    m.xFilter = proxyFilter;
    m.xNext = proxyNext;
    m.xEof = proxyEof;
    m.xColumn = proxyColumn;
    m.xRowid = proxyRowid;
    return m;
}
// The module lives at namespace scope because sqlite3_create_module keeps the pointer for as long
// as the connection uses it.
const sqlite3_module kProxyModule = makeProxyModule();

void runScan(benchmark::State &state, sqlite3 *db)
{
    for (auto _ : state) {
        sqlite3_stmt *s = nullptr;
        // The statement is prepared inside the loop, so compiling it counts in every timing.
        sqlite3_prepare_v2(db, kScan, -1, &s, nullptr);
        if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int64(s, 0) != kRows)
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_finalize(s);
    }
}

/// The same statement straight on an attached file, for the cost of the store's own work.
void BM_GroupByPlainConnection(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(filledStore().tablePath("ds1"));
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    // The attached schema is named ds1, and so is the file's table, so the unqualified name in
    // kGroupBy finds the table. immutable=1 tells SQLite that the file does not change while it is
    // open.
    const std::string attach =
        "ATTACH 'file:" + path.toStdString() + "?mode=ro&immutable=1' AS ds1";
    sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, kGroupBy, -1, &s, nullptr);
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(s);
        if (rows != 100)
            state.SkipWithError(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
}
BENCHMARK(BM_GroupByPlainConnection)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScanAttached(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(filledStore().tablePath("ds1"));
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    const std::string attach =
        "ATTACH 'file:" + path.toStdString() + "?mode=ro&immutable=1' AS ds1";
    sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
    runScan(state, db);
    sqlite3_close(db);
}
BENCHMARK(BM_ScanAttached)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScanProxyVirtualTable(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(filledStore().tablePath("ds1"));
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_create_module(db, "proxy", &kProxyModule, nullptr);
    // The table goes into temp so that the unqualified ds1 in kScan resolves to it. Its two quoted
    // arguments reach proxyConnect as argv[3] and argv[4].
    const std::string create =
        "CREATE VIRTUAL TABLE temp.ds1 USING proxy('" + path.toStdString() + "', 'ds1')";
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    runScan(state, db);
    sqlite3_close(db);
}
BENCHMARK(BM_ScanProxyVirtualTable)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

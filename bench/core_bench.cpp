// Memory table and record stream figures on a million rows.
#include "core/memory_table.h"
#include "packages/record_stream.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include <QFile>

using namespace rowcrate;

namespace {

// Row count shared by every benchmark in this file; all tables built here have exactly this many
// rows, and BM_ReadNotesStream checks the read table against it.
constexpr qsizetype kRows = 1'000'000;

// Leaves column 0 (AutoInc) unset and fills columns 1 to 4 by index. Row 15, for example, gets 1,
// 15, 4 and "Note 15: check this value, "quoted" 100%". The %1 is the only placeholder, so the
// trailing percent sign stays literal text.
MemoryTable makeNotes(qsizetype rows)
{
    MemoryTable t;
    t.setFields({FieldDef::of("ID", FieldType::AutoInc), FieldDef::of("resultsetid", FieldType::Integer),
                 FieldDef::of("rowindex", FieldType::Integer), FieldDef::of("colindex", FieldType::Integer),
                 FieldDef::of("notes", FieldType::String, 1024)});
    t.reserveRows(static_cast<size_t>(rows));
    for (qsizetype i = 0; i < rows; ++i) {
        const qsizetype r = t.appendRow();
        t.setInt(r, 1, i % 7);
        t.setInt(r, 2, i);
        t.setInt(r, 3, i % 11);
        t.setText(r, 4, QStringLiteral("Note %1: check this value, \"quoted\" 100%").arg(i));
    }
    return t;
}

/// 8 columns: two ints, short and long text, two floats, a date-time, a
/// nullable int (every 10th row NULL).
MemoryTable makeWide(qsizetype rows, size_t *textBytes)
{
    // Column 7 is left unset on every row where i % 10 == 0, so 100,000 of the million rows keep
    // it NULL.
    MemoryTable t;
    t.setFields({FieldDef::of("id", FieldType::Integer), FieldDef::of("qty", FieldType::LargeInt),
                 FieldDef::of("code", FieldType::WideString, 16), FieldDef::of("descr", FieldType::WideMemo),
                 FieldDef::of("price", FieldType::Float), FieldDef::of("ratio", FieldType::Float),
                 FieldDef::of("at", FieldType::DateTime), FieldDef::of("opt", FieldType::Integer)});
    t.reserveRows(static_cast<size_t>(rows));
    size_t bytes = 0;
    // Fixed seed, so every call yields the same table, and the sort and build figures compare like
    // with like.
    uint32_t seed = 12345;
    for (qsizetype i = 0; i < rows; ++i) {
        // Linear congruential step; unsigned arithmetic wraps modulo 2^32.
        seed = seed * 1103515245u + 12345u;
        const qsizetype r = t.appendRow();
        t.setInt(r, 0, i);
        t.setInt(r, 1, seed % 1000);
        // Zero-padded to six digits: seed % 100000 == 42 gives "C000042".
        const QString code = QStringLiteral("C%1").arg(seed % 100000, 6, 10, QChar(u'0'));
        const QString descr = QStringLiteral("Item %1 described at some length, batch %2").arg(seed).arg(i % 97);
        t.setText(r, 2, code);
        t.setText(r, 3, descr);
        // Counts two bytes per UTF-16 unit of the raw string data. A 7-character code plus a
        // 45-character description adds 104. BM_BuildWideTable subtracts this sum from
        // memoryUsage().
        bytes += static_cast<size_t>(code.size() + descr.size()) * 2;
        t.setFloat(r, 4, (seed % 100000) / 100.0);
        t.setFloat(r, 5, i * 0.001);
        // Millisecond timestamp: a fixed base plus up to 999,999 whole seconds.
        t.setDateTimeMsecs(r, 6, 1'400'000'000'000LL + (seed % 1'000'000) * 1000LL);
        if (i % 10 != 0)
            t.setInt(r, 7, seed % 50);
    }
    // Optional out-parameter; BM_SortWide passes nullptr.
    if (textBytes)
        *textBytes = bytes;
    return t;
}

/// Peak resident memory of this process so far, in bytes (0 when unknown).
double peakResidentBytes()
{
    // Reads the Linux proc file; where it cannot be opened, the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   12345 kB" yields the first token after the label, 12345, times
        // 1024, which is 12,641,280 bytes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    }
    return 0;
}

void BM_WriteNotesStream(benchmark::State &state)
{
    // Built once before the loop, so only RecordStream::write is timed.
    const MemoryTable t = makeNotes(kRows);
    for (auto _ : state) {
        QByteArray bytes = RecordStream::write(t);
        benchmark::DoNotOptimize(bytes.data());
        // Rewritten each iteration; the output is the same every time, so the last value stands.
        state.counters["MB"] = bytes.size() / 1e6;
    }
}

void BM_ReadNotesStream(benchmark::State &state)
{
    // Serialized once. Each iteration reads into a new empty table, so building the table's
    // storage is part of the read time.
    const QByteArray bytes = RecordStream::write(makeNotes(kRows));
    for (auto _ : state) {
        MemoryTable t;
        const RecordStreamResult r = RecordStream::read(bytes, t);
        // Any iteration that fails or yields a different row count marks the whole benchmark as
        // errored.
        if (!r.ok || t.rowCount() != kRows)
            state.SkipWithError("read failed");
    }
}

void BM_BuildWideTable(benchmark::State &state)
{
    // Table construction itself is timed here, text formatting included.
    for (auto _ : state) {
        size_t textBytes = 0;
        MemoryTable t = makeWide(kRows, &textBytes);
        const double cells = double(kRows) * 8;
        // With memoryUsage() at 900 MB and 200 MB of text over 8 million cells, this is (900e6 -
        // 200e6) / 8e6 = 87.5 bytes per cell.
        state.counters["bytes_per_cell_beyond_text"] = (double(t.memoryUsage()) - double(textBytes)) / cells;
        state.counters["bytes_per_cell_total"] = double(t.memoryUsage()) / cells;
        // Meaningful when this benchmark runs alone: --benchmark_filter=BuildWide
        state.counters["process_peak_MB"] = peakResidentBytes() / 1e6;
        state.counters["text_MB"] = double(textBytes) / 1e6;
    }
}

void BM_SortWide(benchmark::State &state)
{
    // Built outside the loop; every iteration sorts the same table object.
    MemoryTable t = makeWide(kRows, nullptr);
    // Registered with 1 (the LargeInt "qty") and 3 (the WideMemo "descr"). The label below names
    // any value other than 1 "text column".
    const int col = static_cast<int>(state.range(0));
    for (auto _ : state) {
        t.sort(col, true);
        benchmark::DoNotOptimize(t.rowAt(0));
    }
    state.SetLabel(col == 1 ? "integer column" : "text column");
}

/// Names that differ in accents and case only, in every mix: the rows that reach the
/// collator after the letter-level keys tie.
void BM_SortAccentedNames(benchmark::State &state)
{
    const QStringList names = {"Émilie", "emilie", "Emilie", "ÉMILIE", "Farid", "farid",
                               "Zoë",    "Zoe",    "zoe",    "Ørsted", "Orsted", "Ana",
                               "ana",    "Åsa",    "Asa",    "Çelik",  "Celik"};
    MemoryTable t;
    t.setFields({FieldDef::of("name", FieldType::WideString, 40)});
    t.reserveRows(static_cast<size_t>(kRows));
    uint32_t seed = 99;
    for (qsizetype i = 0; i < kRows; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Seventeen names; the shift drops the low bits, which repeat with short periods in a
        // power-of-two LCG.
        const QString &name = names[static_cast<qsizetype>((seed >> 8) % names.size())];
        // Every other row carries a number, so there are many distinct texts as well.
        t.setText(t.appendRow(), 0, i % 2 ? name : name + QString::number(seed % 1000));
    }
    for (auto _ : state) {
        t.sort(0, true);
        benchmark::DoNotOptimize(t.rowAt(0));
    }
}

} // namespace

BENCHMARK(BM_WriteNotesStream)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadNotesStream)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildWideTable)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SortWide)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);
// Process CPU time also counts sort work done on threads other than the benchmark's own.
BENCHMARK(BM_SortAccentedNames)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

BENCHMARK_MAIN();

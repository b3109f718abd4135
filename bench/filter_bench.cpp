// Find and filter over 1,000,000 rows x 8 columns, on a text found in 1 % of the rows, against
// plain scans of the same cells. Run with QT_QPA_PLATFORM=offscreen.
#include "core/memory_table.h"
#include "query/row_filter.h"
#include "query/widgets/results_view.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace rowcrate;

namespace
{

constexpr qsizetype kRows = 1'000'000;
const QString kNeedle = QStringLiteral("zebra");

/// id, name, city, amount, qty, created, vip, remark, plus the row identifier. Every 100th row
/// has "Zebra" in its remark; nothing else holds the text.
MemoryTable makeTable()
{
    MemoryTable t;
    t.setFields(
        {FieldDef::of("id", FieldType::Integer), FieldDef::of("name", FieldType::String, 40),
         FieldDef::of("city", FieldType::String, 20), FieldDef::of("amount", FieldType::Float),
         FieldDef::of("qty", FieldType::Integer), FieldDef::of("created", FieldType::DateTime),
         FieldDef::of("vip", FieldType::Boolean), FieldDef::of("remark", FieldType::Memo),
         FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    t.reserveRows(static_cast<size_t>(kRows));
    QString text;
    for (qsizetype r = 0; r < kRows; ++r) {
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
        if (r % 100 == 7)
            text += QStringLiteral(" Zebra");
        t.setText(r, 7, text);
        t.setInt(r, 8, r + 1);
    }
    return t;
}

const MemoryTable &table()
{
    static const MemoryTable t = makeTable();
    return t;
}

const std::vector<int> kFields{0, 1, 2, 3, 4, 5, 6, 7};

qint64 count(const std::vector<bool> &match)
{
    return std::count(match.begin(), match.end(), true);
}

/// The filter as the bar runs it on a fresh text.
void BM_RowFilter(benchmark::State &state)
{
    qint64 matched = 0;
    for (auto _ : state)
        matched = count(RowFilter::match(table(), kFields, kNeedle));
    state.counters["matched"] = static_cast<double>(matched);
}
BENCHMARK(BM_RowFilter)->Unit(benchmark::kMillisecond);

/// The next keystroke: "zebr" already applied, "zebra" tests only the rows still shown.
void BM_RowFilterNarrowing(benchmark::State &state)
{
    const std::vector<bool> previous = RowFilter::match(table(), kFields, u"zebr");
    qint64 matched = 0;
    for (auto _ : state)
        matched = count(RowFilter::match(table(), kFields, kNeedle, &previous));
    state.counters["matched"] = static_cast<double>(matched);
}
BENCHMARK(BM_RowFilterNarrowing)->Unit(benchmark::kMillisecond);

/// Plain scan: every cell's display text, searched ignoring case.
void BM_PlainScanDisplayTexts(benchmark::State &state)
{
    const MemoryTable &t = table();
    qint64 matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (qsizetype r = 0; r < t.storedRowCount(); ++r) {
            for (int f : kFields) {
                if (t.displayText(r, f).contains(kNeedle, Qt::CaseInsensitive)) {
                    ++matched;
                    break;
                }
            }
        }
    }
    state.counters["matched"] = static_cast<double>(matched);
}
BENCHMARK(BM_PlainScanDisplayTexts)->Unit(benchmark::kMillisecond);

/// Plain scan that only reads every cell once (text views, numbers), searching the text cells
/// ignoring case: the least any filter over these cells must do.
void BM_PlainScanReadCells(benchmark::State &state)
{
    const MemoryTable &t = table();
    qint64 matched = 0;
    qint64 sum = 0;
    for (auto _ : state) {
        matched = 0;
        for (qsizetype r = 0; r < t.storedRowCount(); ++r) {
            bool hit = false;
            for (int f : kFields) {
                if (t.isNull(r, f))
                    continue;
                switch (storageClass(t.field(f).type)) {
                case StorageClass::Text:
                    hit = hit || t.textValue(r, f).contains(kNeedle, Qt::CaseInsensitive);
                    break;
                case StorageClass::Float:
                    sum += static_cast<qint64>(t.floatValue(r, f));
                    break;
                default:
                    sum += t.intValue(r, f);
                    break;
                }
            }
            matched += hit ? 1 : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["matched"] = static_cast<double>(matched);
}
BENCHMARK(BM_PlainScanReadCells)->Unit(benchmark::kMillisecond);

/// Typing the text into a results view: filter, display order, model reset, row identifiers.
void BM_ResultsViewSetFilterText(benchmark::State &state)
{
    MemoryTable copy;
    copy.copyStructureFrom(table());
    copy.reserveRows(static_cast<size_t>(kRows));
    for (qsizetype r = 0; r < kRows; ++r) {
        copy.appendRow();
        for (int f = 0; f < copy.fieldCount(); ++f)
            copy.copyValue(r, f, table(), r, f);
    }
    ResultsView view;
    view.resize(1000, 700);
    view.loadFromPackageTable(std::move(copy), {}, {});
    view.show();
    for (auto _ : state) {
        view.setFilterText(kNeedle);
        state.PauseTiming();
        view.setFilterText({});
        state.ResumeTiming();
    }
    view.setFilterText(kNeedle);
    state.counters["shown"] = static_cast<double>(view.shownRowCount());
}
BENCHMARK(BM_ResultsViewSetFilterText)->Unit(benchmark::kMillisecond);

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

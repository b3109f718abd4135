// Timings of the results view on large data sets: filling a view from a query
// result, sizing its columns to content, sorting, and painting the grid at the
// top, middle and end of millions of rows. Run with QT_QPA_PLATFORM=offscreen.
#include "core/memory_table.h"
#include "query/column_content_scanner.h"
#include "query/data_set_table_model.h"
#include "query/widgets/results_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

using namespace rowcrate;

namespace
{

/// A query result of `rows` rows: an integer, a text of 3 to 40 characters,
/// a float, a date-time and a short memo.
MemoryTable makeResult(qsizetype rows)
{
    MemoryTable t;
    t.setFields(
        {FieldDef::of("id", FieldType::Integer), FieldDef::of("name", FieldType::String, 40),
         FieldDef::of("amount", FieldType::Float), FieldDef::of("created", FieldType::DateTime),
         FieldDef::of("remark", FieldType::Memo)});
    t.reserveRows(static_cast<size_t>(rows));
    QString text;
    for (qsizetype r = 0; r < rows; ++r) {
        t.appendRow();
        t.setInt(r, 0, r * 7919 % 1000003);
        text.fill(QChar(static_cast<char16_t>(u'a' + r % 26)), 3 + (r * 31) % 38);
        t.setText(r, 1, text);
        t.setFloat(r, 2, static_cast<double>(r % 100000) / 7.0);
        t.setDateTimeMsecs(r, 3, 1'000'000'000'000 + r * 60'000);
        text.fill(QChar(u'x'), (r * 13) % 20);
        t.setText(r, 4, text);
    }
    return t;
}

const MemoryTable &result(qsizetype rows)
{
    static std::map<qsizetype, MemoryTable> cache;
    auto it = cache.find(rows);
    if (it == cache.end())
        it = cache.emplace(rows, makeResult(rows)).first;
    return it->second;
}

void BM_LoadFromDataSet(benchmark::State &state)
{
    const MemoryTable &source = result(state.range(0));
    ResultsView view;
    for (auto _ : state)
        view.loadFromDataSet(source); // includes sizing to content
    state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoadFromDataSet)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SizeColumnsToContent(benchmark::State &state)
{
    ResultsView view;
    view.loadFromDataSet(result(state.range(0)));
    for (auto _ : state)
        view.sizeColumnsToContent();
}
BENCHMARK(BM_SizeColumnsToContent)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The scan alone, per column: 0 integer, 1 text, 2 float, 3 date-time, 4 memo.
void BM_LongestRows(benchmark::State &state)
{
    const MemoryTable &table = result(1'000'000);
    ColumnContentScanner::GlyphWidths glyphs;
    glyphs.ascii.fill(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(ColumnContentScanner::longestRows(
            table, static_cast<int>(state.range(0)), 16, &glyphs));
}
BENCHMARK(BM_LongestRows)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

/// A model reset over 5,000,000 rows followed by the first paint of the shown
/// grid: what the screen costs on every load, the copy of the rows aside.
void BM_ResetAndPaintFiveMillionRows(benchmark::State &state)
{
    static ResultsView *view = nullptr;
    if (!view) {
        view = new ResultsView;
        view->resize(800, 600);
        view->loadFromDataSet(result(5'000'000));
        view->show();
    }
    QImage image(view->grid()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view->model()->refresh();
        view->grid()->viewport()->render(&image);
    }
}
BENCHMARK(BM_ResetAndPaintFiveMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortTextColumn(benchmark::State &state)
{
    ResultsView view;
    view.loadFromDataSet(result(state.range(0)));
    bool ascending = true;
    for (auto _ : state) {
        view.sortByField(1, ascending); // includes rebuilding the row identifiers
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortTextColumn)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

/// One repaint of an 800 x 600 grid scrolled to a position (0 top, 1 middle, 2 end).
void BM_PaintGridAt(benchmark::State &state)
{
    static ResultsView *view = nullptr;
    if (!view) {
        view = new ResultsView;
        view->resize(800, 600);
        view->loadFromDataSet(result(5'000'000));
        view->show();
    }
    QScrollBar *bar = view->grid()->verticalScrollBar();
    const int value = state.range(0) == 0   ? 0
                      : state.range(0) == 1 ? bar->maximum() / 2
                                            : bar->maximum();
    QImage image(view->grid()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bar->setValue(value);
        view->grid()->viewport()->render(&image);
    }
}
BENCHMARK(BM_PaintGridAt)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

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

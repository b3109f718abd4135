// The results report on 100,000 rows of 8 columns: measuring and paging the cross-tab, drawing
// every page to a PDF with the report engine, and the same rows written to a PDF by a plain
// QPainter loop (fixed columns, no measuring, no frames) as the floor to compare with. The
// preview's cost is shown by recording every page into a QPicture, as the print preview does.
#include "core/memory_table.h"
#include "output/report_cross_tab.h"
#include "output/report_layout.h"
#include "output/report_renderer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace rowcrate;

namespace
{

constexpr qsizetype kRows = 100'000;

MemoryTable makeTable()
{
    MemoryTable t;
    // Column 0 is never set by the loop below, and the plain painter loop also draws only columns
    // 1 to 8.
    t.setFields({FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc),
                 FieldDef::of("id", FieldType::Integer), FieldDef::of("qty", FieldType::LargeInt),
                 FieldDef::of("code", FieldType::WideString, 16),
                 FieldDef::of("descr", FieldType::WideMemo),
                 FieldDef::of("price", FieldType::Float), FieldDef::of("ratio", FieldType::Float),
                 FieldDef::of("at", FieldType::DateTime), FieldDef::of("ok", FieldType::Boolean)});
    t.reserveRows(static_cast<size_t>(kRows));
    // A linear congruential generator with a fixed seed; uint32_t wraps modulo 2^32, so every run
    // builds the same table.
    uint32_t seed = 12345;
    for (qsizetype i = 0; i < kRows; ++i) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype r = t.appendRow();
        t.setInt(r, 1, i);
        t.setInt(r, 2, seed % 1000);
        // Zero-padded to six digits, e.g. seed % 100000 = 42 gives "C000042".
        t.setText(r, 3, QStringLiteral("C%1").arg(seed % 100000, 6, 10, QChar(u'0')));
        t.setText(r, 4, QStringLiteral("Item %1 described at some length").arg(seed % 9973));
        t.setFloat(r, 5, (seed % 100000) / 100.0);
        t.setFloat(r, 6, i * 0.001);
        t.setDateTimeMsecs(r, 7, 1'400'000'000'000LL + (seed % 1'000'000) * 1000LL);
        // Rows where i is a multiple of 10 leave the boolean unset.
        if (i % 10 != 0)
            t.setBool(r, 8, seed % 2);
    }
    return t;
}

const MemoryTable &table()
{
    static const MemoryTable t = makeTable();
    return t;
}

void peakMemory(benchmark::State &state)
{
    rusage usage{};
    // ru_maxrss is the peak for the whole process in kilobytes on Linux, so a benchmark reports at
    // least the peak of any earlier one.
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ReportPrepare(benchmark::State &state)
{
    // Declared outside the loop, so the count from the last iteration is reported.
    int pages = 0;
    for (auto _ : state) {
        // Built inside the loop, so construction and prepare() are both part of the timed cost.
        const ReportCrossTab crossTab(table());
        ReportLayout layout(crossTab, ReportSettings::defaults());
        layout.prepare();
        pages = layout.pageCount();
    }
    state.counters["pages"] = pages;
    peakMemory(state);
}
BENCHMARK(BM_ReportPrepare)->Unit(benchmark::kMillisecond);

void BM_ReportToPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        const ReportCrossTab crossTab(table());
        ReportLayout layout(crossTab, ReportSettings::defaults());
        layout.prepare();
        QPdfWriter pdf(dir.filePath(QStringLiteral("report.pdf")));
        pdf.setResolution(300);
        ReportRenderer::setUpPage(pdf, true);
        // Paginated after setUpPage, so the pages follow the page size the writer was set up with.
        layout.paginate(ReportRenderer::pageSizeOf(pdf));
        ReportRenderer(crossTab, layout).render(pdf);
        pages = layout.pageCount();
    }
    state.counters["pages"] = pages;
    // Read after the loop, when the last iteration's writer has gone out of scope.
    state.counters["pdf_mb"] =
        QFileInfo(dir.filePath(QStringLiteral("report.pdf"))).size() / 1048576.0;
    peakMemory(state);
}
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The floor: the same rows, eight fixed 120-pixel columns, the same rows per page.
void BM_PlainPainterToPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const MemoryTable &t = table();
    // Never prepared; it only supplies rows per page, font and row height, so both PDFs split rows
    // the same way.
    const ReportCrossTab crossTab(t);
    ReportLayout layout(crossTab, ReportSettings::defaults());
    const qsizetype perPage = layout.rowsPerPage();
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter pdf(dir.filePath(QStringLiteral("plain.pdf")));
        pdf.setResolution(300);
        ReportRenderer::setUpPage(pdf, true);
        QPainter painter(&pdf);
        // Maps 96-dpi pixel coordinates onto the 300-dpi writer, e.g. a 120-pixel column spans 375
        // device dots.
        painter.scale(300 / 96.0, 300 / 96.0);
        painter.setFont(layout.cellFont());
        pages = 1;
        for (qsizetype pos = 0; pos < t.rowCount(); ++pos) {
            // Position 0 uses the first page. With 50 rows per page, position 50 gives onPage 0, a
            // new page and pages = 2.
            const qsizetype onPage = pos % perPage;
            if (pos > 0 && onPage == 0) {
                pdf.newPage();
                ++pages;
            }
            const qsizetype row = t.rowAt(pos);
            // Columns start at x = 40 and are 120 apart, so column 8 starts at 880.
            const qreal y = 60 + onPage * layout.rowHeight();
            for (int c = 1; c <= 8; ++c)
                painter.drawText(QPointF(40 + (c - 1) * 120, y), t.displayText(row, c));
        }
    }
    state.counters["pages"] = pages;
    state.counters["pdf_mb"] =
        QFileInfo(dir.filePath(QStringLiteral("plain.pdf"))).size() / 1048576.0;
    peakMemory(state);
}
BENCHMARK(BM_PlainPainterToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

/// What the preview does for a page that comes into view: draw it at 100 % on the screen.
void BM_PreviewDrawOnePage(benchmark::State &state)
{
    // The layout and renderer are built before the loop, so only filling and drawing one page are
    // timed.
    const ReportCrossTab crossTab(table());
    ReportLayout layout(crossTab, ReportSettings::defaults());
    layout.prepare();
    const ReportRenderer renderer(crossTab, layout);
    QImage image(layout.pageSize().toSize(), QImage::Format_ARGB32_Premultiplied);
    int page = 0;
    for (auto _ : state) {
        // Cleared each iteration so every page is drawn onto a blank image.
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.drawPage(painter, page);
        // Steps 997 pages at a time modulo the count, so iterations land on scattered pages; with
        // 300 pages: 0, 97, 194, 291, 88.
        page = (page + 997) % layout.pageCount();
    }
    peakMemory(state);
}
BENCHMARK(BM_PreviewDrawOnePage)->Unit(benchmark::kMillisecond);

/// What a preview that records every page (as Qt's print preview does) would hold: one
/// recorded picture per page. The viewer's preview draws pages in view only.
void BM_PreviewPictures(benchmark::State &state)
{
    qint64 bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        const ReportCrossTab crossTab(table());
        ReportLayout layout(crossTab, ReportSettings::defaults());
        layout.prepare();
        const ReportRenderer renderer(crossTab, layout);
        // All pictures are held at once, as a preview that records every page would hold them.
        std::vector<QPicture> pictures(static_cast<size_t>(layout.pageCount()));
        for (int p = 0; p < layout.pageCount(); ++p) {
            // The painter ends at the close of each pass, so the recording is complete before its
            // size is summed.
            QPainter painter(&pictures[static_cast<size_t>(p)]);
            renderer.drawPage(painter, p);
        }
        bytes = 0;
        for (const QPicture &picture : pictures)
            bytes += picture.size();
        pages = layout.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pictures_mb"] = bytes / 1048576.0;
    peakMemory(state);
}
BENCHMARK(BM_PreviewPictures)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Set before QGuiApplication is constructed, because the platform plugin is chosen when it is
    // created.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

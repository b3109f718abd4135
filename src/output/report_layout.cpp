/*
 * Works out column widths, row height and the page grid of the results report from a cross-tab and
 * its settings. The constructor fixes fonts, clamps settings and paginates once with no columns,
 * so there is a single footer-only page until prepare() runs. prepare() then measures the columns
 * and paginates again for the same page size. Measuring skips most text by comparing a cheap upper
 * bound with the widest text so far; large tables gather candidate cells from two halves on two
 * threads.
 */
#include "output/report_layout.h"

#include "core/cell_text_formatter.h"
#include "output/color_identifiers.h"
#include "output/report_cross_tab.h"

#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace rowcrate
{

namespace
{

/// A font of `points` at the report's 96 pixels per inch, independent of the screen.
QFont reportFont(const QString &family, int points)
{
    QFont font(family);
    // Points become pixels at 96 per inch: 10 points give 10 × 96 / 72 = 13.33, rounded to 13
    // pixels; a result below 1 is raised to 1.
    font.setPixelSize(std::max(1, qRound(points * ReportLayout::kPixelsPerInch / 72.0)));
    font.setStyleHint(QFont::AnyStyle, QFont::PreferOutline);
    // Measured widths must hold at any device resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

} // namespace

QSizeF ReportLayout::a4(bool landscape)
{
    const QSizeF portrait(mm(210.0), mm(297.0));
    return landscape ? portrait.transposed() : portrait;
}

ReportLayout::ReportLayout(const ReportCrossTab &crossTab, const ReportSettings &settings)
    : m_crossTab(crossTab), m_settings(settings),
      m_cellFont(reportFont(settings.font.isEmpty() ? QStringLiteral("Arial") : settings.font,
                            std::clamp(settings.fontSize, ReportSettings::kMinFontSize,
                                       ReportSettings::kMaxFontSize))),
      m_footerFont(reportFont(QStringLiteral("Arial"), 10))
{
    m_settings.maxCellWidth = std::clamp(m_settings.maxCellWidth, ReportSettings::kMinCellWidth,
                                         ReportSettings::kMaxCellWidth);
    // One line of the cell font, rounded up, plus a gap above and below; headerHeight() returns
    // this same value.
    m_rowHeight = std::ceil(QFontMetricsF(m_cellFont).height()) + 2 * kCellGap;
    // No widths exist yet, so this leaves no column blocks and pageCount() answers 1 until
    // prepare().
    paginate(a4(settings.landscapeOrientation));
}

ReportLayout::WidthBound::WidthBound(const QFontMetricsF &metrics)
    : m_widestChar(std::max<qreal>(metrics.maxWidth(), 1.0))
{
    for (char16_t ch = 32; ch < 127; ++ch)
        m_advance[ch] = metrics.horizontalAdvance(QChar(ch));
}

qreal ReportLayout::WidthBound::operator()(QStringView cell) const
{
    qreal sum = 0;
    for (const QChar ch : cell) {
        const char16_t u = ch.unicode();
        // Tabs and line breaks count as a space because drawnText() draws them that way. One
        // character outside printable ASCII makes the bound the text's length times the widest
        // glyph, e.g. 12 characters with a widest glyph of 15 pixels give 180.
        if (u == u'\r' || u == u'\n' || u == u'\t')
            sum += m_advance[u' ']; // drawn as spaces
        else if (u >= 32 && u < 127)
            sum += m_advance[u];
        else
            return static_cast<qreal>(cell.size()) * m_widestChar;
    }
    // Advances are whole 64ths of a pixel, so the sum is exact and a cell as wide as its
    // column's widest so far is skipped too.
    return sum;
}

bool ReportLayout::prepare(const ReportProgress &progress)
{
    const QFontMetricsF metrics(m_cellFont);
    const WidthBound bound(metrics);
    const int columns = m_crossTab.columnCount();
    std::vector<qreal> text(static_cast<size_t>(columns), 0.0);
    // Header text seeds each column, so no column is narrower than its caption and cells no wider
    // than it are never measured.
    for (int c = 0; c < columns; ++c)
        text[static_cast<size_t>(c)] = metrics.horizontalAdvance(m_crossTab.headerText(c));
    const qsizetype rows = m_crossTab.rowCount();
    const bool parallel = rows >= kParallelRows && std::thread::hardware_concurrency() > 1;
    if (parallel ? !measureInParallel(metrics, bound, text, progress)
                 : !measureRows(metrics, bound, 0, rows, text, progress))
        return false;
    m_columnWidths.resize(static_cast<size_t>(columns));
    m_clipped.resize(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        // Measured text is rounded up, the two gaps are added and the result is capped: 101.3
        // pixels wants 102 + 6 = 108, so with a maximum of 100 the column is 100 wide and marked
        // clipped.
        const qreal wanted = std::ceil(text[static_cast<size_t>(c)]) + 2 * kCellGap;
        m_columnWidths[static_cast<size_t>(c)] = std::min<qreal>(wanted, m_settings.maxCellWidth);
        m_clipped[static_cast<size_t>(c)] = wanted > m_settings.maxCellWidth;
    }
    if (progress)
        progress(rows, rows);
    paginate(m_pageSize);
    return true;
}

bool ReportLayout::measureRows(const QFontMetricsF &metrics, const WidthBound &bound,
                               qsizetype begin, qsizetype end, std::vector<qreal> &widest,
                               const ReportProgress &progress) const
{
    // Once a column's widest text reaches the cell width less both gaps, the column will be capped
    // at the maximum anyway, so its further cells are skipped.
    const qreal limit = m_settings.maxCellWidth - 2 * kCellGap;
    const int columns = m_crossTab.columnCount();
    CellTextFormatter formatter;
    const qsizetype rows = m_crossTab.rowCount();
    for (qsizetype r = begin; r < end; ++r) {
        for (int c = 0; c < columns; ++c) {
            qreal &w = widest[static_cast<size_t>(c)];
            // The bound is never below the real width, so a cell whose bound does not exceed the
            // widest so far cannot widen the column.
            if (w >= limit || bound(m_crossTab.cellTextView(r, c, formatter)) <= w)
                continue;
            w = std::max(w, metrics.horizontalAdvance(m_crossTab.drawnText(r, c)));
        }
        // Progress is reported at every multiple of kProgressRows counted from row 0, and a false
        // answer stops measuring at once.
        if (progress && (r + 1) % kProgressRows == 0 && !progress(r + 1, rows))
            return false;
    }
    return true;
}

bool ReportLayout::measureInParallel(const QFontMetricsF &metrics, const WidthBound &bound,
                                     std::vector<qreal> &widest,
                                     const ReportProgress &progress) const
{
    // Each half of the rows keeps, per column, the cells with the largest bounds; only those are
    // measured. A cell left out has a bound no larger than its half's smallest kept one, so once
    // the column is that wide nothing left out can widen it; otherwise (a column of many
    // non-ASCII texts) the column is measured the plain way.
    const int columns = m_crossTab.columnCount();
    const qsizetype rows = m_crossTab.rowCount();
    // The calling thread scans rows [0, half) and the second thread [half, rows); with 32768 rows,
    // each takes 16384.
    const qsizetype half = rows / 2;
    std::atomic<bool> stop{false};
    std::atomic<qsizetype> secondDone{0};
    std::atomic<bool> secondFinished{false};
    std::vector<TopBounds> kept(2, TopBounds(columns));
    // The second thread never calls the progress callback: it only adds to secondDone and checks
    // stop every kProgressRows rows, so a cancel made on this thread ends it at its next
    // checkpoint.
    std::thread second([&] {
        keepLargestBounds(bound, half, rows, kept[1], [&] {
            secondDone += kProgressRows;
            return !stop;
        });
        secondFinished = true;
    });
    qsizetype firstDone = 0;
    const auto report = [&] {
        if (progress && !progress(std::min(rows, firstDone + secondDone), rows))
            stop = true;
        return !stop;
    };
    keepLargestBounds(bound, 0, half, kept[0], [&] {
        firstDone += kProgressRows;
        return report();
    });
    // On a busy machine the other half may take longer: the window keeps answering meanwhile.
    while (!stop && !secondFinished) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        report();
    }
    // The thread is joined before stop is checked, so the lambdas' references to these locals
    // never outlive this call.
    second.join();
    if (stop)
        return false;

    const qreal limit = m_settings.maxCellWidth - 2 * kCellGap;
    for (int c = 0; c < columns; ++c) {
        qreal &w = widest[static_cast<size_t>(c)];
        std::vector<std::pair<qreal, qsizetype>> cells;
        qreal leftOut = 0; // the largest bound a cell not kept may have
        for (const TopBounds &k : kept) {
            const auto &top = k.columns[static_cast<size_t>(c)];
            cells.insert(cells.end(), top.begin(), top.end());
            // Only a full heap can have dropped cells, and its front, the smallest kept bound,
            // caps every dropped cell of that half; a half with fewer than kKept cells kept them
            // all.
            if (top.size() == TopBounds::kKept)
                leftOut = std::max(leftOut, top.front().first);
        }
        // Largest bound first, earlier row on ties, so the loop below can stop at the first bound
        // not above the width reached.
        std::sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        for (const auto &[cellBound, row] : cells) {
            if (w >= limit || cellBound <= w)
                break;
            w = std::max(w, metrics.horizontalAdvance(m_crossTab.drawnText(row, c)));
        }
        // Example: both halves are full with smallest kept bounds 80 and 95, but the column is
        // only 90 wide; a dropped cell of the second half might reach 95, so every row of the
        // column is checked again.
        if (w < limit && w < leftOut)
            measureColumn(metrics, bound, c, w);
    }
    return true;
}

void ReportLayout::measureColumn(const QFontMetricsF &metrics, const WidthBound &bound, int column,
                                 qreal &widest) const
{
    const qreal limit = m_settings.maxCellWidth - 2 * kCellGap;
    CellTextFormatter formatter;
    for (qsizetype r = 0; r < m_crossTab.rowCount() && widest < limit; ++r) {
        if (bound(m_crossTab.cellTextView(r, column, formatter)) > widest)
            widest = std::max(widest, metrics.horizontalAdvance(m_crossTab.drawnText(r, column)));
    }
}

bool ReportLayout::keepLargestBounds(const WidthBound &bound, qsizetype begin, qsizetype end,
                                     TopBounds &kept, const std::function<bool()> &goOn) const
{
    const int columns = m_crossTab.columnCount();
    CellTextFormatter formatter;
    // Ordering by the greater bound turns the standard heap into a min-heap, with the smallest
    // kept bound at the front.
    const auto smaller = [](const auto &a, const auto &b) { return a.first > b.first; };
    for (qsizetype r = begin; r < end; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto &top = kept.columns[static_cast<size_t>(c)];
            const qreal b = bound(m_crossTab.cellTextView(r, c, formatter));
            if (top.size() == TopBounds::kKept) {
                // A bound equal to the smallest kept one is dropped, so earlier rows win ties;
                // otherwise the smallest is moved to the back, overwritten and pushed back into
                // the heap.
                if (b <= top.front().first)
                    continue;
                std::pop_heap(top.begin(), top.end(), smaller);
                top.back() = {b, r};
            } else {
                top.emplace_back(b, r);
            }
            std::push_heap(top.begin(), top.end(), smaller);
        }
        // Counted from begin, so each half checks in after every kProgressRows of its own rows;
        // the caller ignores the returned value and checks stop instead.
        if ((r - begin + 1) % kProgressRows == 0 && !goOn())
            return false;
    }
    return true;
}

void ReportLayout::paginate(QSizeF pageSize)
{
    m_pageSize = pageSize;
    const QRectF table = tableRect();
    // The table height less the header, divided by the row height and rounded down, with at least
    // 1: a landscape A4 table area is 695.4 pixels high, so rows 20 high give (695.4 − 20) / 20 =
    // 33.8, that is 33.
    m_rowsPerPage = std::max<qsizetype>(
        1, static_cast<qsizetype>((table.height() - headerHeight()) / m_rowHeight));
    m_columnBlocks.clear();
    int first = 0;
    qreal used = 0;
    for (int c = 0; c < static_cast<int>(m_columnWidths.size()); ++c) {
        const qreal w = m_columnWidths[static_cast<size_t>(c)];
        // Columns are packed greedily; c > first lets a column wider than the table still start a
        // block of its own. Widths 300, 300, 300 in 700 pixels give blocks [0, 2) and [2, 3).
        if (c > first && used + w > table.width()) {
            m_columnBlocks.emplace_back(first, c);
            first = c;
            used = 0;
        }
        used += w;
    }
    if (first < static_cast<int>(m_columnWidths.size()))
        m_columnBlocks.emplace_back(first, static_cast<int>(m_columnWidths.size()));
}

QColor ReportLayout::headerTextColor() const
{
    return ColorIdentifiers::toColor(m_settings.headerColor);
}

QColor ReportLayout::headerBackground() const
{
    return ColorIdentifiers::toColor(m_settings.headerBGColor);
}

QColor ReportLayout::cellTextColor() const
{
    return ColorIdentifiers::toColor(m_settings.color);
}

QColor ReportLayout::cellBackground() const
{
    return ColorIdentifiers::toColor(m_settings.bgColor);
}

QRectF ReportLayout::printableRect() const
{
    const qreal margin = mm(kMarginMm);
    return QRectF(QPointF(margin, margin), m_pageSize).adjusted(0, 0, -2 * margin, -2 * margin);
}

QRectF ReportLayout::tableRect() const
{
    return printableRect().adjusted(0, 0, 0, -mm(kFooterHeightMm));
}

QRectF ReportLayout::footerTextRect() const
{
    const QRectF printable = printableRect();
    return QRectF(printable.left() + mm(kFooterTextLeftMm),
                  printable.bottom() - mm(kFooterHeightMm), mm(kFooterTextWidthMm),
                  mm(kFooterTextHeightMm));
}

int ReportLayout::pageCount() const
{
    if (m_crossTab.isEmpty() || m_columnBlocks.empty())
        return 1; // the footer alone
    // Row blocks are rounded up: 100 rows at 33 per page make 4 blocks, and with 2 column blocks
    // that is 8 pages.
    const qsizetype rowBlocks = (m_crossTab.rowCount() + m_rowsPerPage - 1) / m_rowsPerPage;
    return static_cast<int>(rowBlocks * columnBlockCount());
}

ReportPage ReportLayout::page(int index) const
{
    ReportPage page;
    if (m_crossTab.isEmpty() || m_columnBlocks.empty() || index < 0 || index >= pageCount())
        return page;
    const int blocks = columnBlockCount();
    // The index modulo the block count picks the columns and the quotient picks the rows. Index 5
    // with 2 column blocks gives column block 1 and row block 2, which is rows 66 to 98 at 33 rows
    // per page.
    const auto &[firstColumn, columnEnd] = m_columnBlocks[static_cast<size_t>(index % blocks)];
    page.firstColumn = firstColumn;
    page.columnEnd = columnEnd;
    page.firstRow = static_cast<qsizetype>(index / blocks) * m_rowsPerPage;
    page.rowEnd = std::min(m_crossTab.rowCount(), page.firstRow + m_rowsPerPage);
    return page;
}

} // namespace rowcrate

#include "output/report_layout.h"

#include "output/color_identifiers.h"
#include "output/report_cross_tab.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace rowcrate
{

namespace
{

/// A font of `points` at the report's 96 pixels per inch, independent of the screen.
QFont reportFont(const QString &family, int points)
{
    QFont font(family);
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
    m_rowHeight = std::ceil(QFontMetricsF(m_cellFont).height()) + 2 * kCellGap;
    paginate(a4(settings.landscapeOrientation));
}

bool ReportLayout::prepare(const ReportProgress &progress)
{
    const QFontMetricsF metrics(m_cellFont);
    const qreal limit = m_settings.maxCellWidth - 2 * kCellGap;
    // No text can be wider than its length times the widest character: most cells need no
    // measuring once their column is known to be wide.
    const qreal widestChar = std::max<qreal>(metrics.maxWidth(), 1.0);
    const int columns = m_crossTab.columnCount();
    std::vector<qreal> text(static_cast<size_t>(columns), 0.0);
    for (int c = 0; c < columns; ++c)
        text[static_cast<size_t>(c)] = metrics.horizontalAdvance(m_crossTab.headerText(c));
    const qsizetype rows = m_crossTab.rowCount();
    for (qsizetype r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            qreal &widest = text[static_cast<size_t>(c)];
            if (widest >= limit)
                continue;
            const QString cell = m_crossTab.drawnText(r, c);
            if (cell.size() * widestChar <= widest)
                continue;
            widest = std::max(widest, metrics.horizontalAdvance(cell));
        }
        if (progress && (r + 1) % kProgressRows == 0 && !progress(r + 1, rows))
            return false;
    }
    m_columnWidths.resize(static_cast<size_t>(columns));
    m_clipped.resize(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const qreal wanted = std::ceil(text[static_cast<size_t>(c)]) + 2 * kCellGap;
        m_columnWidths[static_cast<size_t>(c)] = std::min<qreal>(wanted, m_settings.maxCellWidth);
        m_clipped[static_cast<size_t>(c)] = wanted > m_settings.maxCellWidth;
    }
    if (progress)
        progress(rows, rows);
    paginate(m_pageSize);
    return true;
}

void ReportLayout::paginate(QSizeF pageSize)
{
    m_pageSize = pageSize;
    const QRectF table = tableRect();
    m_rowsPerPage = std::max<qsizetype>(
        1, static_cast<qsizetype>((table.height() - headerHeight()) / m_rowHeight));
    m_columnBlocks.clear();
    int first = 0;
    qreal used = 0;
    for (int c = 0; c < static_cast<int>(m_columnWidths.size()); ++c) {
        const qreal w = m_columnWidths[static_cast<size_t>(c)];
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
    const qsizetype rowBlocks = (m_crossTab.rowCount() + m_rowsPerPage - 1) / m_rowsPerPage;
    return static_cast<int>(rowBlocks * columnBlockCount());
}

ReportPage ReportLayout::page(int index) const
{
    ReportPage page;
    if (m_crossTab.isEmpty() || m_columnBlocks.empty() || index < 0 || index >= pageCount())
        return page;
    const int blocks = columnBlockCount();
    const auto &[firstColumn, columnEnd] = m_columnBlocks[static_cast<size_t>(index % blocks)];
    page.firstColumn = firstColumn;
    page.columnEnd = columnEnd;
    page.firstRow = static_cast<qsizetype>(index / blocks) * m_rowsPerPage;
    page.rowEnd = std::min(m_crossTab.rowCount(), page.firstRow + m_rowsPerPage);
    return page;
}

} // namespace rowcrate

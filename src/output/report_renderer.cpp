/*
 * Turns a prepared layout and its cross-tab into painted pages. render() opens a painter on a
 * paged device, scales report pixels to the device's logical resolution and draws each page in
 * turn. drawPage() draws whatever table part page() assigns, then the page number. drawTable()
 * paints grounds and frame lines for the whole page before drawing texts column by column.
 */
#include "output/report_renderer.h"

#include "output/color_identifiers.h"
#include "output/report_cross_tab.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace rowcrate
{

void ReportRenderer::setUpPage(QPagedPaintDevice &device, bool landscape)
{
    // The page gets zero margins because the report's margins come from the layout's rectangles
    // instead.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
}

QSizeF ReportRenderer::pageSizeOf(const QPagedPaintDevice &device)
{
    const QSizeF points = device.pageLayout().fullRect(QPageLayout::Point).size();
    // Points are 1/72 inch and report pixels 1/96 inch, so sizes grow by 96/72: 72 points become
    // 96 pixels.
    return points * (ReportLayout::kPixelsPerInch / 72.0);
}

void ReportRenderer::drawPage(QPainter &painter, int index) const
{
    // Saving and restoring keeps the footer font and pen, and anything drawTable() sets, from
    // leaking into the caller's painter.
    painter.save();
    const ReportPage page = m_layout.page(index);
    if (page.hasTable())
        drawTable(painter, page);
    painter.setFont(m_layout.footerFont());
    painter.setPen(Qt::black);
    painter.drawText(m_layout.footerTextRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::number(index + 1));
    painter.restore();
}

void ReportRenderer::drawTable(QPainter &painter, const ReportPage &page) const
{
    const QRectF table = m_layout.tableRect();
    const qreal height = m_layout.rowHeight();
    const qreal gap = ReportLayout::kCellGap;
    const qsizetype rows = page.rowEnd - page.firstRow;
    qreal width = 0;
    for (int c = page.firstColumn; c < page.columnEnd; ++c)
        width += m_layout.columnWidth(c);
    const QRectF header(table.left(), table.top(), width, m_layout.headerHeight());
    const QRectF body(table.left(), header.bottom(), width, rows * height);

    // Grounds and frames once per page rather than once per cell.
    painter.fillRect(header, m_layout.headerBackground());
    painter.fillRect(body, m_layout.cellBackground());
    painter.setPen(QPen(ColorIdentifiers::toColor(ReportLayout::kFrameColor), 1.0));
    // Draws rows + 2 horizontal lines: the header's top and bottom and the bottom of each body
    // row. This relies on the header being one row height high.
    for (qsizetype r = 0; r <= rows + 1; ++r) {
        const qreal y = header.top() + r * height;
        painter.drawLine(QPointF(header.left(), y), QPointF(header.right(), y));
    }
    qreal x = table.left();
    for (int c = page.firstColumn; c <= page.columnEnd; ++c) {
        painter.drawLine(QPointF(x, header.top()), QPointF(x, body.bottom()));
        if (c < page.columnEnd)
            x += m_layout.columnWidth(c);
    }

    painter.setFont(m_layout.cellFont());
    // Centring one line of text: with a row 20 high and a font 14 high, the text box starts 3
    // pixels down and the baseline lies its ascent below that.
    const QFontMetricsF metrics(m_layout.cellFont());
    // One line, centred vertically in its cell.
    const qreal baseline = (height - metrics.height()) / 2 + metrics.ascent();
    x = table.left();
    for (int c = page.firstColumn; c < page.columnEnd; ++c) {
        const qreal columnWidth = m_layout.columnWidth(c);
        const QRectF textArea(x + gap, header.top(), columnWidth - 2 * gap, body.bottom());
        // A text wider than its cell is cut with an ellipsis, never silently: "9007199254740993"
        // must not print as a shorter number.
        const bool clipped = m_layout.isColumnClipped(c);
        // Only clipped columns elide, and only texts that overflow; when not even the ellipsis
        // fits, elidedText gives an empty string and a lone ellipsis is drawn instead.
        const auto shown = [&](const QString &text) {
            if (!clipped || metrics.horizontalAdvance(text) <= textArea.width())
                return text;
            const QString elided = metrics.elidedText(text, Qt::ElideRight, textArea.width());
            return elided.isEmpty() ? QString(QChar(0x2026)) : elided;
        };
        // The per-column save lets restore() drop this column's clip and pen before the next
        // column.
        painter.save();
        // Only a column narrower than its widest text needs cutting off.
        if (clipped)
            painter.setClipRect(textArea, Qt::IntersectClip);
        painter.setPen(m_layout.headerTextColor());
        const QString caption = shown(m_crossTab.headerText(c));
        // Captions are centred in the full column but never start left of the gap, so an elided
        // caption stays left-aligned.
        const qreal captionLeft =
            std::max(textArea.left(), x + (columnWidth - metrics.horizontalAdvance(caption)) / 2);
        painter.drawText(QPointF(captionLeft, header.top() + baseline), caption);
        painter.setPen(m_layout.cellTextColor());
        qreal y = body.top() + baseline;
        for (qsizetype r = page.firstRow; r < page.rowEnd; ++r, y += height)
            painter.drawText(QPointF(textArea.left(), y), shown(m_crossTab.drawnText(r, c)));
        painter.restore();
        x += columnWidth;
    }
}

bool ReportRenderer::render(QPagedPaintDevice &device, const ReportProgress &progress) const
{
    QPainter painter(&device);
    if (!painter.isActive())
        return false;
    // Layout sizes are in 96-per-inch pixels, so scaling by the device's logical DPI maps them
    // onto its coordinates; a 1200 DPI printer scales by 12.5.
    painter.scale(device.logicalDpiX() / ReportLayout::kPixelsPerInch,
                  device.logicalDpiY() / ReportLayout::kPixelsPerInch);
    const int pages = m_layout.pageCount();
    for (int i = 0; i < pages; ++i) {
        // A new page is started only between pages, since the painter already began on the first.
        if (i > 0)
            device.newPage();
        drawPage(painter, i);
        if (progress && !progress(i + 1, pages))
            return false;
    }
    return true;
}

} // namespace rowcrate

#include "output/report_renderer.h"

#include "output/color_identifiers.h"
#include "output/report_cross_tab.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace rowcrate
{

void ReportRenderer::setUpPage(QPagedPaintDevice &device, bool landscape)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
}

QSizeF ReportRenderer::pageSizeOf(const QPagedPaintDevice &device)
{
    const QSizeF points = device.pageLayout().fullRect(QPageLayout::Point).size();
    return points * (ReportLayout::kPixelsPerInch / 72.0);
}

void ReportRenderer::drawPage(QPainter &painter, int index) const
{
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
    const QPen frame(ColorIdentifiers::toColor(ReportLayout::kFrameColor), 1.0);
    const QPen headerText(m_layout.headerTextColor());
    const QPen cellText(m_layout.cellTextColor());
    painter.setFont(m_layout.cellFont());

    auto cell = [&](const QRectF &rect, const QColor &background, const QPen &textPen,
                    const QString &text, Qt::Alignment alignment) {
        painter.fillRect(rect, background);
        painter.setPen(frame);
        painter.drawRect(rect);
        painter.setPen(textPen);
        painter.drawText(rect.adjusted(gap, gap, -gap, -gap),
                         alignment | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };

    qreal x = table.left();
    for (int c = page.firstColumn; c < page.columnEnd; ++c) {
        const qreal width = m_layout.columnWidth(c);
        cell(QRectF(x, table.top(), width, height), m_layout.headerBackground(), headerText,
             m_crossTab.headerText(c), Qt::AlignHCenter);
        qreal y = table.top() + m_layout.headerHeight();
        for (qsizetype r = page.firstRow; r < page.rowEnd; ++r, y += height)
            cell(QRectF(x, y, width, height), m_layout.cellBackground(), cellText,
                 m_crossTab.drawnText(r, c), Qt::AlignLeft);
        x += width;
    }
}

bool ReportRenderer::render(QPagedPaintDevice &device, const ReportProgress &progress) const
{
    QPainter painter(&device);
    if (!painter.isActive())
        return false;
    painter.scale(device.logicalDpiX() / ReportLayout::kPixelsPerInch,
                  device.logicalDpiY() / ReportLayout::kPixelsPerInch);
    const int pages = m_layout.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device.newPage();
        drawPage(painter, i);
        if (progress && !progress(i + 1, pages))
            return false;
    }
    return true;
}

} // namespace rowcrate

/*
 * Lays out the report's pages in one vertical column, each taking a step of its on-screen height
 * plus kPageGap, and maps scroll positions to page indices. The scroll ranges, the current page
 * and the painted area all derive from pageSizeOnScreen. That size is the layout's page size times
 * the zoom times the ratio of the screen's logical DPI to the report's pixels per inch. paintEvent
 * hands the renderer only the pages that cross the dirty rectangle. Scrolling works out the
 * current page again and signals only when it differs from the last one signalled.
 */
#include "output/widgets/report_page_view.h"

#include "output/report_layout.h"
#include "output/report_renderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace rowcrate
{

ReportPageView::ReportPageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("pnlPages"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void ReportPageView::setReport(const ReportRenderer *renderer, const ReportLayout *layout)
{
    m_renderer = renderer;
    m_layout = layout;
    reportChanged();
}

void ReportPageView::reportChanged()
{
    updateScrollBars();
    viewport()->update();
    // Resetting to -1 makes the following scrollContentsBy always emit currentPageChanged, even
    // when the view stays on page 0.
    m_lastPage = -1;
    scrollContentsBy(0, 0);
}

int ReportPageView::pageCount() const
{
    return m_layout ? m_layout->pageCount() : 0;
}

qreal ReportPageView::scale() const
{
    // For example, at zoom 2.0 on a screen whose logical DPI equals kPixelsPerInch, one report
    // pixel covers two screen pixels.
    return m_zoom * logicalDpiY() / ReportLayout::kPixelsPerInch;
}

QSize ReportPageView::pageSizeOnScreen() const
{
    if (!m_layout)
        return {};
    const QSizeF size = m_layout->pageSize() * scale();
    // Rounding up keeps a fractional last row or column of the page from being cut off.
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

void ReportPageView::setZoomFactor(qreal zoom)
{
    // Clamping bounds the zoom to 10% through 1000%, and an unchanged value returns before any
    // relayout or signal.
    zoom = std::clamp(zoom, 0.1, 10.0);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    // Keep the page in view where it was.
    const int page = currentPage();
    m_zoom = zoom;
    updateScrollBars();
    showPage(page);
    viewport()->update();
    Q_EMIT zoomFactorChanged(m_zoom);
}

int ReportPageView::currentPage() const
{
    const int step = pageSizeOnScreen().height() + kPageGap;
    if (step <= 0 || pageCount() == 0)
        return 0;
    // The page that holds the middle of the view's top third.
    const int y = verticalScrollBar()->value() + viewport()->height() / 3;
    // Example: pages 1000 px high give a step of 1016; a scroll value of 2000 and a 600 px
    // viewport give y = 2200 and page 2. The clamp keeps the result inside the page count.
    return std::clamp(y / step, 0, pageCount() - 1);
}

void ReportPageView::showPage(int index)
{
    const int step = pageSizeOnScreen().height() + kPageGap;
    // The scroll value i * step puts the gap above page i at the top of the view; an empty report
    // scrolls to 0.
    verticalScrollBar()->setValue(std::clamp(index, 0, std::max(0, pageCount() - 1)) * step);
    viewport()->update();
}

void ReportPageView::updateScrollBars()
{
    const QSize page = pageSizeOnScreen();
    const QSize view = viewport()->size();
    // Each page takes its gap above it, and one more gap follows the last page. For example, 3
    // pages of 1000 px give 3 * 1016 + 16 = 3064. qint64 keeps a huge page count from overflowing
    // before the clamp to INT_MAX.
    const qint64 height = qint64(pageCount()) * (page.height() + kPageGap) + kPageGap;
    verticalScrollBar()->setRange(
        0, static_cast<int>(std::clamp<qint64>(height - view.height(), 0, INT_MAX)));
    verticalScrollBar()->setPageStep(view.height());
    // The page is one column wide with a gap on each side, and it scrolls only when that is wider
    // than the viewport.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kPageGap - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport's size, so they are recomputed after every resize.
    updateScrollBars();
}

void ReportPageView::scrollContentsBy(int dx, int dy)
{
    // The deltas are not needed because painting and the current page are both derived from the
    // scroll bars' values.
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    viewport()->update();
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        Q_EMIT currentPageChanged(page);
    }
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    if (!m_renderer || !m_layout)
        return;
    const QSize page = pageSizeOnScreen();
    const int step = page.height() + kPageGap;
    // A step no larger than the gap means a page of zero height, and drawing it would divide by
    // nothing useful.
    if (step <= kPageGap)
        return;
    const int top = verticalScrollBar()->value();
    // A viewport wider than the page centres it; otherwise the page keeps a gap on its left and
    // moves with the horizontal scroll.
    const int left = std::max(kPageGap, (viewport()->width() - page.width()) / 2) -
                     horizontalScrollBar()->value();
    const QRect dirty = event->rect();
    // The dirty rectangle's top and bottom are turned into document coordinates and divided by the
    // step, so only the pages it crosses are drawn.
    const int first = std::max(0, (top + dirty.top() - kPageGap) / step);
    const int last = std::min(pageCount() - 1, (top + dirty.bottom()) / step);
    for (int i = first; i <= last; ++i) {
        const QRect rect(left, kPageGap + i * step - top, page.width(), page.height());
        // The shadow is the page rectangle offset by 3 px, painted first so the white page covers
        // all of it except its right and bottom edges.
        painter.fillRect(rect.translated(3, 3), palette().shadow());
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect);
        painter.translate(rect.topLeft());
        // After translating to the page's corner and scaling, the renderer draws in report pixels
        // and is clipped to the page.
        painter.scale(scale(), scale());
        m_renderer->drawPage(painter, i);
        painter.restore();
    }
}

} // namespace rowcrate

/*
 * Keeps the last chart handed to setChart and repaints it through ChartRenderer over the whole
 * widget rectangle, in the widget's own font, on every paint event.
 */
#include "query/widgets/chart_view.h"

#include "query/chart_renderer.h"

#include <QPainter>

namespace rowcrate
{

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chtChart"));
}

void ChartView::setChart(ChartData chart)
{
    m_chart = std::move(chart);
    update();
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    ChartRenderer::paint(painter, QRectF(rect()), m_chart);
}

} // namespace rowcrate

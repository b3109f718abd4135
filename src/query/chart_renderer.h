#pragma once

#include "query/chart_data.h"

#include <QRectF>

class QPainter;

namespace rowcrate
{

/**
 * Paints a chart with QPainter on any device (a widget, an image, an SVG generator): the title
 * and note on top, a value axis with round steps on the left, the bars or the line, and the
 * labels along the bottom, thinned out so they never overlap. Always dark on white, so a saved
 * or copied chart looks the same whatever the screen's colours; the painter's font is used.
 */
class ChartRenderer
{
  public:
    static void paint(QPainter &painter, const QRectF &area, const ChartData &chart);
    /// Steps of the value axis from low to high: round numbers (1, 2 or 5 times a power of ten).
    static std::vector<double> axisSteps(double low, double high, int wanted = 5);
};

} // namespace rowcrate

/*
 * Paints ChartData with QPainter. The title and the optional note take bands at the top. The value
 * range, widened to include zero, is then rounded to steps from axisSteps(); the width of the tick
 * texts and the titles fix the plot rectangle. Bars or a line are drawn in equal slots, one per
 * value, and then the axes and a thinned row of labels. The painter state is saved and restored,
 * so the caller's pen, brush and font come back unchanged.
 */
#include "query/chart_renderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace rowcrate
{

namespace
{

// Fixed colours keep the chart dark on white whatever the palette.
const QColor kInk(0x22, 0x22, 0x22);
const QColor kFaint(0x77, 0x77, 0x77);
const QColor kGrid(0xE3, 0xE3, 0xE3);
const QColor kBar(0x3B, 0x7D, 0xD8);
constexpr double kMargin = 12;
constexpr int kLabelChars = 24;

QString axisText(double value, double step)
{
    // Decimals follow the step: 0.2 gives 1 and 0.05 gives 2. The epsilon keeps 0.1, whose log is
    // exactly -1, at one decimal.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    return QString::number(value, 'f', std::clamp(decimals, 0, 12));
}

QString shortLabel(const QString &label)
{
    return label.size() > kLabelChars ? label.left(kLabelChars - 1) + QChar(0x2026) : label;
}

/// Every n-th of `count` labels so that labels `width` wide fit into slots `slot` wide.
int labelStride(int count, double width, double slot)
{
    if (count <= 0 || slot <= 0)
        return 1;
    // Labels 50 pixels wide in 20-pixel slots give ceil(56 / 20) = 3, so every third label is
    // drawn; the extra 6 pixels keep a gap between neighbours.
    return std::max(1, int(std::ceil((width + 6) / slot)));
}

} // namespace

std::vector<double> ChartRenderer::axisSteps(double low, double high, int wanted)
{
    // An empty or inverted range is widened to one, so the logarithm below gets a positive
    // argument.
    if (!(high > low))
        high = low + 1;
    const double rough = (high - low) / std::max(1, wanted);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    // For 0 to 37 with five steps wanted, rough is 7.4 and power is 1; 1, 2 and 5 are too small,
    // so the step is 10.
    for (const double f : {1.0, 2.0, 5.0, 10.0}) {
        step = f * power;
        if (step >= rough)
            break;
    }
    std::vector<double> steps;
    for (double v = std::floor(low / step) * step; v <= high + step * 1e-9; v += step)
        steps.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    // The last step must reach high: 0 to 37 yields 0, 10, 20, 30 and then 40.
    if (steps.back() < high)
        steps.push_back(steps.back() + step);
    return steps;
}

void ChartRenderer::paint(QPainter &painter, const QRectF &area, const ChartData &chart)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    const QFont base = painter.font();
    const QFontMetricsF fm(base);
    const double line = fm.height();
    QRectF plot = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);

    QFont bold = base;
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(kInk);
    painter.drawText(QRectF(plot.left(), plot.top(), plot.width(), line * 1.3),
                     Qt::AlignHCenter | Qt::AlignVCenter, chart.title);
    plot.setTop(plot.top() + line * 1.4);
    painter.setFont(base);
    if (!chart.note.isEmpty()) {
        painter.setPen(kFaint);
        painter.drawText(QRectF(plot.left(), plot.top(), plot.width(), line),
                         Qt::AlignHCenter | Qt::AlignVCenter, chart.note);
        plot.setTop(plot.top() + line * 1.2);
    }
    if (chart.isEmpty()) {
        painter.setPen(kFaint);
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("No values to show"));
        painter.restore();
        return;
    }

    // Starting both at zero keeps zero inside the axis, so bars always rise or fall from a zero
    // line.
    double low = 0;
    double high = 0;
    for (const double v : chart.values) {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    std::vector<double> steps = axisSteps(low, high);
    // Counts and other whole numbers get whole steps: no "0.2 rows".
    const bool whole = std::all_of(chart.values.begin(), chart.values.end(), [](double v) {
        return !std::isfinite(v) || v == std::floor(v);
    });
    // Values up to 2 would get steps of 0.5; asking for ceil(2 - 0) = 2 steps instead gives step 1
    // and ticks 0, 1, 2.
    if (whole && steps.size() > 1 && steps[1] - steps[0] < 1)
        steps = axisSteps(low, high, std::max(1, int(std::ceil(high - low))));
    const double step = steps.size() > 1 ? steps[1] - steps[0] : 1;
    // axisSteps returns at least two steps, with the first below the last, so high > low from here
    // on and yOf never divides by zero.
    low = steps.front();
    high = steps.back();
    double tickWidth = 0;
    for (const double v : steps)
        tickWidth = std::max(tickWidth, fm.horizontalAdvance(axisText(v, step)));

    // Room for the Y title (turned), the tick texts, the X labels and the X title.
    plot.adjust(line * 1.3 + tickWidth + 6, line * 0.5, -line * 0.5, -(line * 2.6 + 4));
    const auto yOf = [&](double v) {
        return plot.bottom() - (v - low) / (high - low) * plot.height();
    };

    painter.setPen(kInk);
    painter.save();
    painter.translate(area.left() + kMargin + line * 0.5, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, -line / 2, plot.height(), line), Qt::AlignCenter,
                     chart.yTitle);
    painter.restore();
    painter.drawText(QRectF(plot.left(), plot.bottom() + line * 1.4 + 4, plot.width(), line),
                     Qt::AlignHCenter | Qt::AlignVCenter, chart.xTitle);

    for (const double v : steps) {
        const double y = yOf(v);
        painter.setPen(QPen(kGrid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(kInk);
        painter.drawText(QRectF(plot.left() - tickWidth - 6, y - line / 2, tickWidth, line),
                         Qt::AlignRight | Qt::AlignVCenter, axisText(v, step));
    }

    const int n = int(chart.values.size());
    const double slot = plot.width() / n;
    double labelWidth = 0;
    for (const QString &label : chart.labels)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(shortLabel(label)));
    const bool histogram = chart.kind == ChartKind::Histogram;
    const int stride = labelStride(n, labelWidth, slot);
    const double labelTop = plot.bottom() + 4;
    auto drawLabel = [&](double x, const QString &text) {
        painter.drawText(QRectF(x - labelWidth / 2 - 3, labelTop, labelWidth + 6, line),
                         Qt::AlignHCenter | Qt::AlignTop, shortLabel(text));
    };

    const double zero = yOf(std::clamp(0.0, low, high));
    if (chart.kind == ChartKind::Line) {
        QPainterPath path;
        // A NaN ends the current segment, so the next finite value starts a new subpath with
        // moveTo instead of joining across the gap.
        bool open = false;
        for (int i = 0; i < n; ++i) {
            const double v = chart.values[size_t(i)];
            const QPointF p(plot.left() + slot * (i + 0.5), yOf(v));
            if (!std::isfinite(v)) {
                open = false;
                continue;
            }
            open ? path.lineTo(p) : path.moveTo(p);
            open = true;
        }
        painter.setPen(QPen(kBar, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        // Point markers are drawn only for up to 60 values; longer series show the path alone.
        if (n <= 60) {
            painter.setBrush(kBar);
            for (int i = 0; i < n; ++i) {
                if (std::isfinite(chart.values[size_t(i)]))
                    painter.drawEllipse(
                        QPointF(plot.left() + slot * (i + 0.5), yOf(chart.values[size_t(i)])), 2.5,
                        2.5);
            }
        }
    } else {
        // Histogram bins nearly touch, with a gap of at most one pixel, while bars leave a fifth
        // of their slot free.
        const double gap = histogram ? std::min(1.0, slot * 0.1) : slot * 0.2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBar);
        for (int i = 0; i < n; ++i) {
            const double v = chart.values[size_t(i)];
            if (!std::isfinite(v))
                continue;
            const double top = std::min(yOf(v), zero);
            const double height = std::abs(yOf(v) - zero);
            painter.drawRect(QRectF(plot.left() + slot * i + gap / 2, top, slot - gap, height));
        }
    }

    painter.setPen(kInk);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    for (int i = 0; i < n; i += stride) {
        const QString &text = i < int(chart.labels.size()) ? chart.labels[size_t(i)] : QString();
        // Histogram labels sit at the left edge of their bin because they name its lower edge;
        // other labels are centred in the slot.
        drawLabel(histogram ? plot.left() + slot * i : plot.left() + slot * (i + 0.5), text);
    }
    // The upper edge falls on the stride pattern only when n is a multiple of stride: with 10 bins
    // and stride 2, labels land on 0 to 8 and the next would be 10, the right edge.
    if (histogram && !chart.upperLabel.isEmpty() && n % stride == 0)
        drawLabel(plot.right(), chart.upperLabel);
    painter.restore();
}

} // namespace rowcrate

#pragma once

#include <QString>

#include <vector>

namespace rowcrate
{

enum class ChartKind { Histogram, Bar, Line };

/// What a chart shows: one value per label, in order. Histograms label each bin with its lower
/// edge and the last bin's upper edge apart; a value that is NaN (a NULL) draws nothing.
struct ChartData {
    ChartKind kind = ChartKind::Bar;
    QString title;
    QString xTitle;
    QString yTitle;
    std::vector<QString> labels;
    std::vector<double> values;
    QString upperLabel; ///< histograms: the upper edge of the last bin
    QString note;       ///< what was left out, e.g. "The first 50 of 400 rows"

    bool isEmpty() const { return values.empty(); }
};

} // namespace rowcrate

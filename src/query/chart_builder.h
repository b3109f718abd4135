#pragma once

#include "query/chart_data.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace rowcrate
{

class MemoryTable;

/**
 * Turns the rows of a data set (physical rows in display order: all, or those a filter shows)
 * into chart data. A histogram bins one column of numbers, dates or times as the column profile
 * does; a bar or line chart plots a number column (Y) against the display texts of any other
 * column (X), row by row in display order. Bars stop at kMaxBars; a line of more than
 * kMaxPoints rows takes every n-th row. Either says so in the chart's note. GUI-free.
 */
class ChartBuilder
{
  public:
    static constexpr int kMaxBars = 50;
    static constexpr int kMaxPoints = 2000;

    /// Whether a column can be binned (numbers, dates, times) or plotted as Y (numbers).
    static bool canBin(const MemoryTable &table, int field);
    static bool isNumber(const MemoryTable &table, int field);

    /// False with the reason when the column cannot be binned.
    static bool histogram(const MemoryTable &table, int field, const std::vector<uint32_t> &rows,
                          ChartData &out, QString *error = nullptr);
    /// False with the reason when y is no number column.
    static bool series(const MemoryTable &table, int x, int y, const std::vector<uint32_t> &rows,
                       ChartKind kind, ChartData &out, QString *error = nullptr);
};

} // namespace rowcrate

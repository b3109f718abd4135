#pragma once

#include "query/column_profile.h"

#include <QLocale>

#include <cstdint>
#include <functional>
#include <vector>

namespace rowcrate
{

class MemoryTable;

/**
 * Profiles columns of a memory table over a set of its rows: NULLs, exact distinct count,
 * minimum and maximum in the grid's order (texts by TextCollation), mean of numbers, shortest
 * and longest texts, the most frequent values and a histogram of numbers, dates and times.
 *
 * Built for a million rows a column: numbers are turned into order-keeping 64-bit keys and
 * sorted once (distinct values, runs and extremes fall out of the sorted keys), texts and bytes
 * are grouped in one hash pass and only the distinct values meet the collator. GUI-free and
 * thread-safe for a table nobody changes meanwhile, so it can run off the UI thread; the rows
 * are taken as a list, so what the filter showed when the work began is what is profiled.
 */
class ColumnProfiler
{
  public:
    /// Called now and then with the rows done in the current column; false stops the work.
    using Progress = std::function<bool(qint64 rowsDone, qint64 rowsTotal)>;

    static constexpr int kTopValues = 10;
    static constexpr int kHistogramBins = 20;

    explicit ColumnProfiler(const QLocale &locale = QLocale()) : m_locale(locale) {}

    /// Physical rows of the table in display order: all of them, or those a filter shows.
    static std::vector<uint32_t> shownRows(const MemoryTable &table);

    /// Profile of field over rows (physical rows, each once). A stop leaves canceled set and
    /// the figures incomplete.
    ColumnProfile profile(const MemoryTable &table, int field, const std::vector<uint32_t> &rows,
                          const Progress &progress = {}) const;

  private:
    QLocale m_locale;
};

} // namespace rowcrate

#pragma once

#include "core/memory_table.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace rowcrate
{

/**
 * "Count values" of one column: a table with each distinct value of the column over some rows
 * (NULL included, as one value), how many rows hold it and its share of the rows in percent,
 * most frequent first and equal counts in the order the grid sorts the column (NULL first).
 *
 * The value column keeps the source column's name, type and label, so the table sorts,
 * filters, exports and prints like the data set it came from; "count" is a large integer and
 * "share" a float (label "share (%)") rounded to two decimals. GUI-free.
 */
class ValueCounts
{
  public:
    /// Called now and then with the rows grouped so far; false stops the work.
    using Progress = std::function<bool(qint64 rowsDone, qint64 rowsTotal)>;

    static constexpr QStringView kCountField = u"count";
    static constexpr QStringView kShareField = u"share";

    /// Counts field over rows (physical rows, each once) into out. False when stopped (out
    /// is then empty) or when the column is the row identifier's, with the reason in error.
    static bool build(const MemoryTable &table, int field, const std::vector<uint32_t> &rows,
                      MemoryTable &out, QString *error = nullptr, const Progress &progress = {},
                      const QLocale &locale = QLocale());
};

} // namespace rowcrate

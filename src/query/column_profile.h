#pragma once

#include "core/field_type.h"

#include <QString>

#include <vector>

namespace rowcrate
{

/// How the values of one column are spread: equal-width bins from the smallest to the largest
/// value (one bin per integer when the integers span fewer values than bins).
struct ColumnHistogram {
    std::vector<qint64> counts; ///< values per bin, lowest bin first
    /// The lower edge of each bin as the column shows such a value ("1200", "2024-03-01").
    std::vector<QString> labels;
    QString upperLabel; ///< the upper edge of the last bin (the largest value)

    bool isEmpty() const { return counts.empty(); }
};

/// One value and how many of the rows hold it.
struct ValueFrequency {
    QString text; ///< as the grid shows it
    qint64 count = 0;
};

/// What a column holds over some rows (all rows of a data set, or those a filter shows).
/// Counts leave NULLs out unless they say otherwise; texts are as the grid shows values.
struct ColumnProfile {
    int field = -1;
    QString name;
    FieldType type = FieldType::Unknown;

    qint64 rows = 0;     ///< rows looked at, NULLs included
    qint64 nulls = 0;    ///< NULL cells among them
    qint64 distinct = 0; ///< distinct non-NULL values, exact

    bool hasRange = false; ///< minimum and maximum are set (not for binary columns)
    QString minimum;       ///< in the order the grid sorts the column
    QString maximum;

    bool hasMean = false; ///< numbers only
    double mean = 0.0;

    bool hasLengths = false; ///< text and binary columns
    QString shortest;        ///< a shortest value (text; binary shows its size)
    QString longest;
    qint64 shortestLength = 0; ///< characters (text) or bytes (binary)
    qint64 longestLength = 0;

    /// The most frequent values, most frequent first; equal counts in the column's order.
    std::vector<ValueFrequency> topValues;
    ColumnHistogram histogram; ///< numbers, dates and times; empty otherwise

    bool canceled = false; ///< the work stopped before this column was done

    double nullShare() const { return rows > 0 ? 100.0 * double(nulls) / double(rows) : 0.0; }
};

} // namespace rowcrate

#pragma once

#include "core/memory_table.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <string>
#include <vector>

namespace rowcrate::test
{

/// One value at an edge of what a column type holds. The column name is a plain identifier,
/// so every format can carry it as a caption, attribute or SQL name.
struct ExtremeCase {
    QString column;
    FieldType type;
    /// qint64, double, QDateTime (UTC, the wall-clock reading) or QString.
    QVariant value;
};

/// The shared table of extremes every value formatter is checked against: the 64-bit integer
/// limits, 2^53 + 1, doubles that need 17 significant digits, negative zero, the smallest
/// doubles, dates in 0001, 1899 and 9999, times and date-times with milliseconds, and text
/// outside the Basic Multilingual Plane. Dates stay within years 1 to 9999.
const std::vector<ExtremeCase> &extremeCases();

/// One row holding every case, one column per case in the order of extremeCases(), after a
/// hidden row identifier column (column 0) that no output may show.
MemoryTable extremeTable();

/// How one output writes date-time values, as Qt date-time patterns. An empty pattern
/// "without milliseconds" means the output always writes the milliseconds.
struct DatePatterns {
    QString date;
    QString time;
    QString timeWithMsecs;
    QString dateTime;
    QString dateTimeWithMsecs;
};

/// Patterns of the neutral forms (grid, copy, print, CLI, SQLite): yyyy-MM-dd and HH:mm:ss,
/// milliseconds as ".zzz" only when there are some.
DatePatterns isoPatterns();

/// Why `written` is not exactly the case's value, or nothing when it is. Integers must be the
/// decimal text; floats must read back to the same bits (the sign of zero included); dates and
/// times must be the value in the given patterns; text must be equal.
std::optional<std::string> mismatch(const ExtremeCase &c, const QString &written,
                                    const DatePatterns &patterns);

/// Checks every case against the text written for its column (same order as extremeCases())
/// and returns one line per mismatch, empty when every value is exact.
std::string mismatches(const QStringList &written, const DatePatterns &patterns);

} // namespace rowcrate::test

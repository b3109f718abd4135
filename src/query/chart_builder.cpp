/*
 * Turns rows of a MemoryTable, given as physical row numbers in display order, into ChartData.
 * Column types are checked first. A failed check returns false and writes the reason into error
 * when one is given. histogram() takes its bins and NULL count from a ColumnProfiler profile.
 * series() reads X as display text and Y as a float for each row, thins long bar and line series,
 * and says so in the note.
 */
#include "query/chart_builder.h"

#include "core/memory_table.h"
#include "query/column_profiler.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace rowcrate
{

namespace
{

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString count(qint64 n)
{
    return QLocale().toString(n);
}

} // namespace

bool ChartBuilder::canBin(const MemoryTable &table, int field)
{
    const FieldType type = table.field(field).type;
    const StorageClass s = storageClass(type);
    // Booleans are excluded explicitly because their storage class counts as Int.
    return type != FieldType::Boolean &&
           (s == StorageClass::Int || s == StorageClass::Float || s == StorageClass::DateTime);
}

bool ChartBuilder::isNumber(const MemoryTable &table, int field)
{
    const FieldType type = table.field(field).type;
    const StorageClass s = storageClass(type);
    return type != FieldType::Boolean && (s == StorageClass::Int || s == StorageClass::Float);
}

bool ChartBuilder::histogram(const MemoryTable &table, int field, const std::vector<uint32_t> &rows,
                             ChartData &out, QString *error)
{
    if (!canBin(table, field))
        return fail(error,
                    QStringLiteral("A histogram needs a column of numbers, dates or times."));
    const ColumnProfile p = ColumnProfiler().profile(table, field, rows);
    // out is reset so that nothing from an earlier chart, such as an old note, survives.
    out = ChartData();
    out.kind = ChartKind::Histogram;
    out.title = table.field(field).label();
    out.xTitle = table.field(field).label();
    out.yTitle = QStringLiteral("rows");
    out.labels = p.histogram.labels;
    for (const qint64 c : p.histogram.counts)
        out.values.push_back(double(c));
    out.upperLabel = p.histogram.upperLabel;
    if (p.nulls > 0)
        out.note = QStringLiteral("%1 NULL values left out").arg(count(p.nulls));
    return true;
}

bool ChartBuilder::series(const MemoryTable &table, int x, int y, const std::vector<uint32_t> &rows,
                          ChartKind kind, ChartData &out, QString *error)
{
    if (!isNumber(table, y))
        return fail(error, QStringLiteral("The values (Y) must be a column of numbers."));
    out = ChartData();
    out.kind = kind;
    out.xTitle = table.field(x).label();
    out.yTitle = table.field(y).label();
    out.title = QStringLiteral("%1 by %2").arg(out.yTitle, out.xTitle);
    const qint64 total = qint64(rows.size());
    qint64 step = 1;
    qint64 taken = total;
    if (kind == ChartKind::Bar && total > kMaxBars) {
        // Bars keep the first 50 rows in order rather than sampling; 400 rows give the note "The
        // first 50 of 400 rows".
        taken = kMaxBars;
        out.note = QStringLiteral("The first %1 of %2 rows").arg(kMaxBars).arg(count(total));
    } else if (kind != ChartKind::Bar && total > kMaxPoints) {
        // For 5000 rows, step = ceil(5000 / 2000) = 3 and taken = ceil(5000 / 3) = 1667, so the
        // loop reads rows 0, 3, …, 4998.
        step = (total + kMaxPoints - 1) / kMaxPoints;
        taken = (total + step - 1) / step;
        out.note = QStringLiteral("One row in %1 of %2 rows").arg(step).arg(count(total));
    }
    out.labels.reserve(size_t(taken));
    out.values.reserve(size_t(taken));
    for (qint64 i = 0; i < total && qint64(out.values.size()) < taken; i += step) {
        const uint32_t row = rows[size_t(i)];
        out.labels.push_back(table.displayText(row, x));
        // A NULL Y becomes NaN, which the renderer leaves empty while still giving it a slot and a
        // label.
        out.values.push_back(table.isNull(row, y) ? std::numeric_limits<double>::quiet_NaN()
                                                  : table.floatValue(row, y));
    }
    return true;
}

} // namespace rowcrate

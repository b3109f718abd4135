/*
 * Presents a list of ColumnProfile records as a table model, with one row per profiled column and
 * one model column per figure. setColumns fills the rows with bare name and type and marks every
 * row unfinished. setProfile later puts a finished profile in by field index and repaints that
 * row. data formats cells through text and shown, hides the figures of unfinished rows, gives full
 * values in tooltips and bin counts through HistogramRole.
 */
#include "query/column_profile_model.h"

#include <QLocale>

namespace rowcrate
{

namespace
{

// Header texts indexed by the Column enum, so their order must follow it; the thirteen entries
// match ColumnCount.
const char *const kHeaders[] = {"Column",   "Type",          "Rows",     "NULLs", "NULL %",
                                "Distinct", "Minimum",       "Maximum",  "Mean",  "Shortest",
                                "Longest",  "Most frequent", "Histogram"};

/// A value for a cell: on one line, long texts cut, an empty text marked.
QString shown(const QString &value)
{
    // An empty value gets a visible marker so it is not mistaken for a cell with no figure.
    if (value.isEmpty())
        return QStringLiteral("(empty)");
    QString one = value;
    // Each line feed becomes one mark character and carriage returns are dropped, so a CR LF pair
    // shows as a single mark.
    one.replace(QLatin1Char('\n'), QChar(0x21B5)).replace(QLatin1Char('\r'), QString());
    // A value over 60 characters keeps 59 and gets one mark appended, so a 100-character value
    // shows as 60.
    return one.size() > 60 ? one.left(59) + QChar(0x2026) : one;
}

} // namespace

ColumnProfileModel::ColumnProfileModel(QObject *parent) : QAbstractTableModel(parent) {}

void ColumnProfileModel::setColumns(const std::vector<ColumnProfile> &columns)
{
    // A reset rather than row inserts, since the whole list and its done flags are replaced at
    // once.
    beginResetModel();
    m_rows = columns;
    // m_done runs parallel to m_rows, and every row stays unfinished until setProfile fills it.
    m_done.assign(columns.size(), false);
    endResetModel();
}

void ColumnProfileModel::setProfile(const ColumnProfile &profile)
{
    // Linear search by field index; a profile for a field not in the list is dropped, and only the
    // first row with that field is updated.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].field != profile.field)
            continue;
        m_rows[i] = profile;
        m_done[i] = true;
        // The whole row changes, the histogram column painted from HistogramRole included.
        Q_EMIT dataChanged(index(int(i), 0), index(int(i), ColumnCount - 1));
        return;
    }
}

const ColumnProfile *ColumnProfileModel::profileAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

int ColumnProfileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ColumnProfileModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ColumnProfileModel::topValuesText(const ColumnProfile &p)
{
    QStringList parts;
    for (const ValueFrequency &v : p.topValues)
        parts << QStringLiteral("%1 (%2)").arg(shown(v.text), QLocale().toString(v.count));
    return parts.join(QLatin1String(", "));
}

QString ColumnProfileModel::text(const ColumnProfile &p, int column) const
{
    const QLocale locale;
    switch (column) {
    case ColName:
        return p.name;
    case ColType:
        return fieldTypeName(p.type);
    case ColRows:
        return locale.toString(p.rows);
    case ColNulls:
        return locale.toString(p.nulls);
    case ColNullShare:
        // One decimal place, from nullShare, which gives 0 for a column with no rows.
        return locale.toString(p.nullShare(), 'f', 1);
    case ColDistinct:
        return locale.toString(p.distinct);
    case ColMinimum:
        return p.hasRange ? shown(p.minimum) : QString();
    case ColMaximum:
        return p.hasRange ? shown(p.maximum) : QString();
    case ColMean:
        // Up to ten significant digits.
        return p.hasMean ? locale.toString(p.mean, 'g', 10) : QString();
    case ColShortest:
        // Shows the value with its length, in characters for text or bytes for binary columns.
        return p.hasLengths ? QStringLiteral("%1 (%2)").arg(shown(p.shortest)).arg(p.shortestLength)
                            : QString();
    case ColLongest:
        return p.hasLengths ? QStringLiteral("%1 (%2)").arg(shown(p.longest)).arg(p.longestLength)
                            : QString();
    case ColTopValues:
        return topValuesText(p);
    default:
        return {};
    }
}

QVariant ColumnProfileModel::data(const QModelIndex &index, int role) const
{
    const ColumnProfile *p = profileAt(index.row());
    if (!p || index.column() < 0 || index.column() >= ColumnCount)
        return {};
    const bool done = m_done[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Until the profile arrives only name and type are shown; Rows carries a placeholder mark
        // so the row reads as pending.
        if (!done && column > ColType)
            return column == ColRows ? QStringLiteral("\u2026") : QString();
        return text(*p, column);
    case Qt::ToolTipRole:
        // Puts each value and its count on its own line by turning the list separator into a line
        // break.
        if (done && column == ColTopValues)
            return topValuesText(*p).replace(QLatin1String("), "), QLatin1String(")\n"));
        // The tooltip gives the untouched value that the cell may have cut short or flattened onto
        // one line.
        if (done && (column == ColMinimum || column == ColMaximum || column == ColShortest ||
                     column == ColLongest))
            return column == ColMinimum    ? p->minimum
                   : column == ColMaximum  ? p->maximum
                   : column == ColShortest ? p->shortest
                                           : p->longest;
        return {};
    case Qt::TextAlignmentRole:
        // Right-aligns the counting columns Rows through Distinct; the other columns take the
        // view's default.
        if (column >= ColRows && column <= ColDistinct)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case HistogramRole: {
        QList<qlonglong> counts;
        // An unfinished row gives an empty list, so no partial histogram is painted.
        if (done)
            for (const qint64 c : p->histogram.counts)
                counts.append(c);
        return QVariant::fromValue(counts);
    }
    default:
        return {};
    }
}

QVariant ColumnProfileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers come from kHeaders; every other request goes to the base
    // class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(kHeaders[section]);
}

} // namespace rowcrate

#pragma once

#include "query/column_profile.h"

#include <QAbstractTableModel>

#include <vector>

namespace rowcrate
{

/**
 * The rows of the "Profile" view: one row per column of a data set (its visible columns, the
 * row identifier never), one model column per figure. Columns whose profile has not arrived
 * yet show their name and type only. HistogramRole gives a row's bin counts for the painted
 * histogram; the tooltip of "Most frequent" lists all ten values with their counts.
 */
class ColumnProfileModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    enum Column {
        ColName,
        ColType,
        ColRows,
        ColNulls,
        ColNullShare,
        ColDistinct,
        ColMinimum,
        ColMaximum,
        ColMean,
        ColShortest,
        ColLongest,
        ColTopValues,
        ColHistogram,
        ColumnCount
    };
    enum Role {
        /// QList<qlonglong>: the histogram's bin counts (empty when there is none).
        HistogramRole = Qt::UserRole + 1,
    };

    explicit ColumnProfileModel(QObject *parent = nullptr);

    /// Starts over with these columns (field index, name, type), none profiled yet.
    void setColumns(const std::vector<ColumnProfile> &columns);
    /// Puts a finished profile in the row of its field.
    void setProfile(const ColumnProfile &profile);
    const std::vector<ColumnProfile> &profiles() const { return m_rows; }
    /// The profile in a row, null when the row does not exist.
    const ColumnProfile *profileAt(int row) const;
    bool isDone(int row) const
    {
        return row >= 0 && row < int(m_done.size()) && m_done[size_t(row)];
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// "a (3), b (2), ..." as the cell shows the most frequent values.
    static QString topValuesText(const ColumnProfile &p);

  private:
    QString text(const ColumnProfile &p, int column) const;

    std::vector<ColumnProfile> m_rows;
    std::vector<bool> m_done;
};

} // namespace rowcrate

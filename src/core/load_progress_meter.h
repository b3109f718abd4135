#pragma once

#include <QtGlobal>

namespace rowcrate
{

/// The arithmetic of a package load's progress bar: rows read against the rows all table files
/// hold, on a fixed scale of kSteps (a progress bar's int range cannot take every row count).
/// Without a row total (none counted, or empty tables) the bar follows the data sets instead.
/// Tables that hold more rows than were counted never push the bar past its end.
class LoadProgressMeter
{
  public:
    static constexpr int kSteps = 1000;

    /// A load of dataSetCount data sets starts; nothing is read, no total is known.
    void begin(int dataSetCount);
    /// The rows of every table file, counted before reading.
    void setTotalRows(qint64 rows);
    /// The data set at 0-based position starts; the rows of the one before are done.
    void dataSet(int position);
    /// Rows of the current data set read so far.
    void rows(qint64 rowsRead);

    /// 0 to kSteps.
    int value() const;
    /// Rows read so far, over every data set.
    qint64 rowsRead() const { return m_rowsDone + m_rowsCurrent; }
    qint64 totalRows() const { return m_totalRows; }
    int dataSetCount() const { return m_dataSetCount; }
    int position() const { return m_position; }

  private:
    int m_dataSetCount = 0;
    int m_position = 0;
    qint64 m_totalRows = 0;
    qint64 m_rowsDone = 0;
    qint64 m_rowsCurrent = 0;
};

} // namespace rowcrate

/*
 * Accumulates row counts across data sets and turns them into a progress bar value.
 */
#include "core/load_progress_meter.h"

#include <algorithm>
#include <limits>

namespace rowcrate
{

void LoadProgressMeter::begin(int dataSetCount)
{
    *this = LoadProgressMeter();
    m_dataSetCount = std::max(dataSetCount, 0);
}

void LoadProgressMeter::setTotalRows(qint64 rows)
{
    m_totalRows = std::max<qint64>(rows, 0);
}

void LoadProgressMeter::dataSet(int position)
{
    // The finished data set's rows move into m_rowsDone, so rowsRead() keeps growing across data
    // sets.
    m_rowsDone += m_rowsCurrent;
    m_rowsCurrent = 0;
    m_position = std::max(position, 0);
}

void LoadProgressMeter::rows(qint64 rowsRead)
{
    m_rowsCurrent = std::max<qint64>(rowsRead, 0);
}

int LoadProgressMeter::value() const
{
    if (m_totalRows > 0) {
        const qint64 done = std::min(rowsRead(), m_totalRows);
        // With a total near the qint64 limit, done * kSteps could overflow, so the total is
        // divided first. done / (total / 1000 + 1) stays below 1000.
        if (m_totalRows > std::numeric_limits<qint64>::max() / kSteps)
            return static_cast<int>(done / (m_totalRows / kSteps + 1));
        // Example: 1,000 rows read out of 4,000 gives 250.
        return static_cast<int>(done * kSteps / m_totalRows);
    }
    if (m_dataSetCount <= 0)
        return 0;
    // Without a row total, position 2 of 4 data sets gives 500.
    return static_cast<int>(std::min<qint64>(m_position, m_dataSetCount) * kSteps / m_dataSetCount);
}

} // namespace rowcrate

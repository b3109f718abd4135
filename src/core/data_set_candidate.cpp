/*
 * Turns per-tab row counts into candidates numbered by 1-based tab and data-set position; skipped
 * tabs still count, so counts for tabs 0 and 2 give windows 1 and 3.
 */
#include "core/data_set_candidate.h"

namespace rowcrate
{

QList<DataSetCandidate>
DataSetCandidate::collect(const QList<std::optional<QList<qint64>>> &rowCountsPerTab)
{
    QList<DataSetCandidate> candidates;
    for (qsizetype tab = 0; tab < rowCountsPerTab.size(); ++tab) {
        if (!rowCountsPerTab[tab])
            continue;
        const QList<qint64> &counts = *rowCountsPerTab[tab];
        for (qsizetype j = 0; j < counts.size(); ++j)
            candidates.append({static_cast<int>(tab + 1), static_cast<int>(j + 1), counts[j], {}});
    }
    return candidates;
}

} // namespace rowcrate

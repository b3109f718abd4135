/*
 * Collects the highest-ranked texts seen in one pass, up to the capacity, in a vector sorted by
 * descending rank: add() filters through wants(), inserts after any equal ranks and trims the
 * tail, and texts() copies them out in that order.
 */
#include "query/column_width_accumulator.h"

#include <algorithm>

namespace rowcrate
{

void ColumnWidthAccumulator::add(qsizetype rank, QString text)
{
    if (!wants(rank))
        return;
    // After the equal ranks: the earlier value stays ahead.
    const auto at = std::upper_bound(
        m_kept.begin(), m_kept.end(), rank,
        [](qsizetype r, const std::pair<qsizetype, QString> &e) { return r > e.first; });
    m_kept.insert(at, {rank, std::move(text)});
    if (m_kept.size() > m_capacity)
        m_kept.pop_back();
}

std::vector<QString> ColumnWidthAccumulator::texts() const
{
    std::vector<QString> out;
    out.reserve(m_kept.size());
    for (const auto &entry : m_kept)
        out.push_back(entry.second);
    return out;
}

} // namespace rowcrate

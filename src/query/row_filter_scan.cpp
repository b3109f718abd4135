/*
 * Runs one RowFilter::narrow() over its own copies of the fields, text and candidates on a worker
 * thread, stopped through an atomic flag that narrowing polls. m_completed is set only when
 * narrowing reached the last row, so stop() tells whether the candidates are exact.
 */
#include "query/row_filter_scan.h"

#include "query/row_filter.h"

namespace rowcrate
{

RowFilterScan::~RowFilterScan()
{
    stop();
}

void RowFilterScan::start(const MemoryTable &table, std::vector<int> fields, QString text,
                          std::vector<bool> candidates, std::function<void()> finished)
{
    stop();
    m_fields = std::move(fields);
    m_text = std::move(text);
    m_candidates = std::move(candidates);
    m_stop = false;
    m_completed = false;
    m_started = true;
    m_thread = std::thread([this, &table, finished = std::move(finished)] {
        if (!RowFilter::narrow(table, m_fields, m_text, m_candidates,
                               [this] { return m_stop.load(); }))
            return;
        m_completed = true;
        if (finished)
            finished();
    });
}

bool RowFilterScan::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_completed;
}

std::vector<bool> RowFilterScan::takeCandidates()
{
    stop();
    m_started = false;
    return std::move(m_candidates);
}

} // namespace rowcrate

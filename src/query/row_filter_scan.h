#pragma once

#include "core/memory_table.h"

#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace rowcrate
{

/**
 * One RowFilter::narrow() run on a thread of its own, so the window stays free while a million
 * rows are searched. The table is only read; whoever owns it stops the scan before changing it.
 * A stopped scan keeps what it had ruled out: its candidates still hold every matching row, so
 * the search for the next, longer text goes on from them instead of starting over.
 */
class RowFilterScan
{
  public:
    RowFilterScan() = default;
    ~RowFilterScan();
    RowFilterScan(const RowFilterScan &) = delete;
    RowFilterScan &operator=(const RowFilterScan &) = delete;

    /// Stops a scan still running, then narrows `candidates` to the rows where a cell of
    /// `fields` contains `text`. `finished` is called on the scan's thread once it has
    /// completed, never after stop().
    void start(const MemoryTable &table, std::vector<int> fields, QString text,
               std::vector<bool> candidates, std::function<void()> finished);
    /// Stops the scan and waits for its thread; true when it had completed.
    bool stop();
    /// Whether start() was called since the last takeCandidates().
    bool hasCandidates() const { return m_started; }
    const QString &text() const { return m_text; }
    const std::vector<int> &fields() const { return m_fields; }
    /// After stop(): the rows not ruled out, exactly the matching rows when the scan completed.
    std::vector<bool> takeCandidates();

  private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_completed{false};
    bool m_started = false;
    QString m_text;
    std::vector<int> m_fields;
    std::vector<bool> m_candidates;
};

} // namespace rowcrate

#pragma once

#include "query/column_profile.h"

#include <QLocale>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace rowcrate
{

class MemoryTable;

/**
 * Profiles columns of a table on a thread of its own, one after the other, and reports each
 * profile and the progress on the thread the job belongs to. The table must stay as it is
 * while a run lasts: whoever changes it calls stop() first, which waits for the thread, and
 * nothing of a stopped run arrives afterwards. Destroying the job stops it.
 */
class ProfileJob : public QObject
{
    Q_OBJECT

  public:
    explicit ProfileJob(QObject *parent = nullptr);
    ~ProfileJob() override;

    /// Profiles `fields` of `table` over `rows` (physical rows); stops a run first.
    void start(const MemoryTable &table, std::vector<int> fields, std::vector<uint32_t> rows,
               const QLocale &locale = QLocale());
    void stop();
    bool isRunning() const { return m_running; }

  Q_SIGNALS:
    /// Now and then: columns finished, all columns, rows done in the current column.
    void progressed(int columnsDone, int columnCount, qint64 rowsDone, qint64 rowsTotal);
    void columnProfiled(const rowcrate::ColumnProfile &profile);
    void finished();

  private:
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_stop;
    quint64 m_run = 0; ///< numbers the runs, so reports of a stopped one are dropped
    bool m_running = false;
};

} // namespace rowcrate

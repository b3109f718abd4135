/*
 * Runs ColumnProfiler over a list of columns on a worker thread and relays progress, each finished
 * profile and the end of the run back to the job's own thread as queued calls. Each start() first
 * stops the previous run, bumps the run number and gives the new thread its own stop flag. Each
 * queued call compares its number with the current one when it runs, so whatever a stopped run had
 * posted is dropped. stop() raises the flag and joins before returning.
 */
#include "query/profile_job.h"

#include "core/memory_table.h"
#include "query/column_profiler.h"

namespace rowcrate
{

ProfileJob::ProfileJob(QObject *parent) : QObject(parent) {}

ProfileJob::~ProfileJob()
{
    stop();
}

void ProfileJob::stop()
{
    // The number is bumped before the join, so reports the old thread queued while finishing fall
    // through when they run.
    ++m_run;
    m_running = false;
    if (m_stop)
        m_stop->store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_stop.reset();
}

void ProfileJob::start(const MemoryTable &table, std::vector<int> fields,
                       std::vector<uint32_t> rows, const QLocale &locale)
{
    stop();
    const quint64 run = ++m_run;
    m_running = true;
    m_stop = std::make_shared<std::atomic<bool>>(false);
    const auto stopFlag = m_stop;
    // Reports run on this object's thread and only while the run is the current one.
    auto report = [this, run](auto what) {
        QMetaObject::invokeMethod(
            this,
            [this, run, what = std::move(what)] {
                if (run == m_run)
                    what();
            },
            Qt::QueuedConnection);
    };
    m_thread = std::thread([this, &table, fields = std::move(fields), rows = std::move(rows),
                            locale, stopFlag, report] {
        const ColumnProfiler profiler(locale);
        const int count = int(fields.size());
        for (int i = 0; i < count && !stopFlag->load(); ++i) {
            const ColumnProfile p =
                profiler.profile(table, fields[size_t(i)], rows, [&](qint64 done, qint64 total) {
                    report([this, i, count, done, total] {
                        Q_EMIT progressed(i, count, done, total);
                    });
                    return !stopFlag->load();
                });
            // A canceled profile ends the thread without reporting that column or finished();
            // m_running was already cleared by stop().
            if (p.canceled)
                return;
            report([this, p] { Q_EMIT columnProfiled(p); });
        }
        report([this] {
            m_running = false;
            Q_EMIT finished();
        });
    });
}

} // namespace rowcrate

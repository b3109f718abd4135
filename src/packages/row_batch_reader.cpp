/*
 * Streams the rows of a prepared statement from a worker thread to the caller in batches, as a
 * producer and consumer sharing one queue. The constructor starts the thread on run(), which waits
 * while the queue is full, calls fill() without holding the lock to step the statement, and queues
 * each batch that has rows. next() on the caller's side waits for a queued batch or for the end,
 * keeps the batch it hands out in m_current and wakes the worker. One mutex and one condition
 * variable guard the queue and the stop and finished flags.
 */
#include "packages/row_batch_reader.h"

#include <sqlite3.h>

#include <cstring>

namespace rowcrate
{

namespace
{

/// Batches waiting for the caller; more would only hold memory.
constexpr size_t kReadyLimit = 3;

} // namespace

// Copies the stored bits back into a double, the reverse of how fill() stores a float.
double RowBatchReader::Batch::floatAt(const Cell &c) const
{
    double value = 0;
    std::memcpy(&value, &c.value, sizeof value);
    return value;
}

// The thread is started last, and m_thread is declared last, so every other member is ready before
// run() starts.
RowBatchReader::RowBatchReader(sqlite3_stmt *statement, std::vector<StorageClass> storage)
    : m_statement(statement), m_storage(std::move(storage)), m_thread([this] { run(); })
{
}

RowBatchReader::~RowBatchReader()
{
    // The worker finishes the batch it is filling before it exits, so the join waits at most for
    // one batch.
    stop();
    m_thread.join();
}

void RowBatchReader::stop()
{
    const std::lock_guard lock(m_mutex);
    m_stop = true;
    m_changed.notify_all();
}

const RowBatchReader::Batch *RowBatchReader::next()
{
    std::unique_lock lock(m_mutex);
    // Freeing the previous batch here is why a returned pointer is only valid until the next call.
    m_current.reset();
    // The queue is checked first, so batches queued before the worker finished are still handed
    // out before null is returned.
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_finished; });
    if (m_ready.empty())
        return nullptr;
    m_current = std::move(m_ready.front());
    m_ready.pop_front();
    // Wakes a worker that is waiting because the queue had reached its limit.
    m_changed.notify_all();
    return m_current.get();
}

std::unique_ptr<RowBatchReader::Batch> RowBatchReader::fill(bool &more)
{
    auto batch = std::make_unique<Batch>();
    const int columns = static_cast<int>(m_storage.size());
    batch->columns = columns;
    batch->cells.reserve(static_cast<size_t>(kBatchRows * columns));
    batch->weights.reserve(static_cast<size_t>(kBatchRows));
    more = false;
    // The byte limit is checked before each row, so the last row can overshoot it: at 4 MiB minus
    // 1 byte, a 1 MiB text still goes in.
    while (batch->rows < kBatchRows && batch->bytes.size() < kBatchBytes) {
        const int rc = sqlite3_step(m_statement);
        // SQLITE_DONE and any error both end the batch with more false; the rows read so far are
        // still returned.
        if (rc != SQLITE_ROW) {
            m_resultCode = rc;
            return batch;
        }
        qint64 weight = 0;
        for (int col = 0; col < columns; ++col) {
            Cell cell;
            const int type = sqlite3_column_type(m_statement, col);
            // The weight is taken before the null check, so a NULL cell still counts 8.
            weight += type == SQLITE_TEXT || type == SQLITE_BLOB
                          ? sqlite3_column_bytes(m_statement, col)
                          : 8;
            const StorageClass storage = m_storage[static_cast<size_t>(col)];
            if (type == SQLITE_NULL || storage == StorageClass::None) {
                batch->cells.push_back(cell);
                continue;
            }
            if (storage == StorageClass::Int ||
                (storage == StorageClass::DateTime && type == SQLITE_INTEGER)) {
                cell.kind = Cell::Int;
                cell.value = sqlite3_column_int64(m_statement, col);
            } else if (storage == StorageClass::Float) {
                const double value = sqlite3_column_double(m_statement, col);
                cell.kind = Cell::Float;
                std::memcpy(&cell.value, &value, sizeof value);
            } else {
                // Texts (date-times written as text too) as their UTF-8, byte values as they are.
                const char *data =
                    storage == StorageClass::Bytes
                        ? static_cast<const char *>(sqlite3_column_blob(m_statement, col))
                        : reinterpret_cast<const char *>(sqlite3_column_text(m_statement, col));
                const int size = sqlite3_column_bytes(m_statement, col);
                cell.kind = Cell::Bytes;
                // An offset is stored rather than a pointer because later appends can move the
                // buffer.
                cell.value = batch->bytes.size();
                cell.size = static_cast<uint32_t>(size);
                batch->bytes.append(data, size);
            }
            batch->cells.push_back(cell);
        }
        batch->weights.push_back(weight);
        ++batch->rows;
    }
    more = true;
    return batch;
}

void RowBatchReader::run()
{
    bool more = true;
    while (more) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_ready.size() < kReadyLimit || m_stop; });
            if (m_stop)
                break;
        }
        std::unique_ptr<Batch> batch = fill(more);
        const std::lock_guard lock(m_mutex);
        // A batch can come back empty when the end falls exactly on a batch boundary; it is not
        // queued.
        if (batch->rows > 0)
            m_ready.push_back(std::move(batch));
        m_changed.notify_all();
    }
    const std::lock_guard lock(m_mutex);
    // more is still true here only when the loop broke because of a stop request.
    if (more)
        m_resultCode = SQLITE_INTERRUPT; // stopped before the end
    m_finished = true;
    m_changed.notify_all();
}

} // namespace rowcrate

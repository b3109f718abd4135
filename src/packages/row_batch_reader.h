#pragma once

#include "core/field_type.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3_stmt;

namespace rowcrate
{

/**
 * Steps a prepared statement on a thread of its own and hands its rows over in batches, so the
 * engine decodes the next rows while the caller stores the current ones: reading a table file
 * uses two processors.
 *
 * Each cell is fetched the way its column's storage reads it (integers and floats as numbers,
 * texts and bytes as their bytes, a date-time as its number or its text), so the caller sees what
 * asking the statement itself would have given. The statement and its connection belong to the
 * reader's thread from construction until next() returns null or the reader is destroyed
 * (which stops and waits for the thread).
 */
class RowBatchReader
{
  public:
    struct Cell {
        enum Kind : uint8_t { Null, Int, Float, Bytes };
        Kind kind = Null;
        /// Int: the value; Float: the double's bits; Bytes: offset in Batch::bytes.
        int64_t value = 0;
        uint32_t size = 0; ///< Bytes: length
    };

    struct Batch {
        int columns = 0;
        qsizetype rows = 0;
        std::vector<Cell> cells; ///< row by row
        QByteArray bytes;        ///< the texts and byte values of the cells
        /// Per row: bytes of its texts and byte values, 8 for any other value.
        std::vector<qint64> weights;

        const Cell &cell(qsizetype row, int col) const
        {
            return cells[static_cast<size_t>(row * columns + col)];
        }
        double floatAt(const Cell &c) const;
        const char *bytesAt(const Cell &c) const { return bytes.constData() + c.value; }
    };

    static constexpr qsizetype kBatchRows = 4096;
    /// A batch also ends once its values take this many bytes.
    static constexpr qsizetype kBatchBytes = qsizetype(4) << 20;

    RowBatchReader(sqlite3_stmt *statement, std::vector<StorageClass> storage);
    ~RowBatchReader();
    RowBatchReader(const RowBatchReader &) = delete;
    RowBatchReader &operator=(const RowBatchReader &) = delete;

    /// The next rows in the statement's order, valid until the next call; null at the end (or
    /// after a failure: see resultCode()).
    const Batch *next();
    /// Asks the thread to stop after the batch it is filling.
    void stop();
    /// The statement's last result once next() returned null: SQLITE_DONE when every row came.
    int resultCode() const { return m_resultCode; }

  private:
    void run();
    std::unique_ptr<Batch> fill(bool &more);

    sqlite3_stmt *m_statement;
    std::vector<StorageClass> m_storage;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Batch>> m_ready;
    bool m_finished = false; ///< the thread has handed over its last batch
    bool m_stop = false;
    int m_resultCode = 0;
    std::unique_ptr<Batch> m_current;
    std::thread m_thread;
};

} // namespace rowcrate

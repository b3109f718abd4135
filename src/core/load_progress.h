#pragma once

#include <QString>

namespace rowcrate
{

/// Told how a package load advances, so a long load can show where it is and be stopped. Calls
/// come in this order: begin() once, unpacking() while the table files are unpacked,
/// totalRows() once they are in place (before any data set), then for each data set dataSet()
/// followed by any number of rows(), then end() once, also when the load fails or is cancelled
/// after begin(). rows() comes every 65,536 rows of the table being read (or 16 MB of its
/// values, when rows are wide) and once when it has been read. Everything runs on the
/// user-interface thread; the loader lets pending non-input events run after each rows(). An
/// implementation that shows a dialog should make it modal, so the user cannot act on the window
/// while it fills.
class LoadProgress
{
  public:
    virtual ~LoadProgress() = default;

    /// The package holds this many data sets.
    virtual void begin(int dataSetCount) = 0;
    /// Bytes unpacked so far of all the load unpacks; comes after every chunk (64 KiB), also
    /// for the small entries read between data sets.
    virtual void unpacking(qint64 bytesDone, qint64 bytesTotal)
    {
        Q_UNUSED(bytesDone);
        Q_UNUSED(bytesTotal);
    }
    /// The table files hold this many rows in all (0 when they could not be counted).
    virtual void totalRows(qint64 rows) { Q_UNUSED(rows); }
    /// Reading of data set `position` (0-based) begins; `tableName` is its table ("ds1", ...).
    virtual void dataSet(int position, const QString &tableName) = 0;
    /// Rows of the current data set read so far.
    virtual void rows(qint64 rowsRead) = 0;
    /// True once the user asked to stop: the loader then stops at the next rows() or data set,
    /// keeping the data sets read completely.
    virtual bool cancelRequested() const { return false; }
    /// The load is over.
    virtual void end() = 0;
};

} // namespace rowcrate

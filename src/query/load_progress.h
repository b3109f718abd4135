#pragma once

#include <QString>

namespace rowcrate
{

/// Told how a package load advances, so a long load can show where it is. Calls come in this
/// order: begin() once, then for each data set dataSet() followed by any number of rows(), then
/// end() once, also when the load fails after begin(). rows() comes every 65,536 rows of the
/// table being read and once when it has been read. Everything runs on the user-interface thread;
/// the loader lets pending non-input events run after each rows(). An implementation that shows
/// a dialog should make it modal, so the user cannot act on the window while it fills.
class LoadProgress
{
  public:
    virtual ~LoadProgress() = default;

    /// The package holds this many data sets.
    virtual void begin(int dataSetCount) = 0;
    /// Reading of data set `position` (0-based) begins; `tableName` is its table ("ds1", ...).
    virtual void dataSet(int position, const QString &tableName) = 0;
    /// Rows of the current data set read so far.
    virtual void rows(qint64 rowsRead) = 0;
    /// The load is over.
    virtual void end() = 0;
};

} // namespace rowcrate

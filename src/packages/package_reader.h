#pragma once

#include "core/memory_table.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace rowcrate {

class TableStore;
class ZipArchiveReader;

/// One data set of a package as read from it.
struct PackageDataSet {
    int position = 0;      ///< 0-based among the package's data sets, in datasetid order
    int datasetId = 0;     ///< as stored in the summary
    QString tableName;     ///< "ds" + (datasetId + 1)
    bool hasTable = false; ///< false when the package carries no table file for it
    MemoryTable table;
    QString notes;
    bool hasSql = false; ///< false when the summary's sql is NULL
    QString sql;
    bool hasLayout = false;
    QByteArray layoutIni; ///< the dsN.ini entry as stored
};

/// Reads a package into plain structures, in the order the viewer fills a
/// query window: the summary (sorted by datasetid), every table file into
/// the store's folder, then each data set with its table, SQL, notes and
/// layout, then the cell notes and the comments.
///
/// Entries are never extracted under a name the reader did not compute, and
/// declared sizes are checked before anything is extracted: each text entry
/// against a limit that fits its use, table files against the free disk
/// space, and all that the read will unpack against kUnpackRatio times the
/// package's size (at least kUnpackFloorBytes), so a small file cannot fill
/// the disk or the memory. Data sets delivered before an error stay
/// delivered.
class PackageReader
{
public:
    enum class Status {
        Ok,
        NotAPackage, ///< no "summary" entry
        Error,       ///< errorText says what failed
        Cancelled,   ///< stopRequested said so; the data sets delivered stay delivered
    };

    struct Result {
        Status status = Status::Ok;
        QString errorText;
        bool ok() const { return status == Status::Ok; }
    };

    struct Callbacks {
        /// The summary was read: how many data sets follow.
        std::function<void(int dataSetCount)> summaryRead;
        /// The table files are in place: the rows they hold in all (0 when none could be
        /// counted). Comes before the first data set, only when tables are read.
        std::function<void(qint64 totalRows)> rowsCounted;
        /// Asked before each data set, after every chunk unpacked and when a table read stops;
        /// true cancels the read (Status::Cancelled). A progress callback that returns false
        /// should make it true.
        std::function<bool()> stopRequested;
        /// Bytes unpacked so far of all the read will unpack, after every chunk (at most
        /// 64 KiB); return false to stop (then stopRequested should say so).
        std::function<bool(qint64 bytesDone, qint64 bytesTotal)> unpacking;
        /// Reading of a data set's table begins.
        std::function<void(int position, const QString &tableName)> dataSetStarted;
        /// Each data set as soon as it is read; return false to stop reading.
        std::function<bool(PackageDataSet &dataSet)> dataSetRead;
        /// Rows of the current data set read so far; return false to stop.
        std::function<bool(int position, qint64 rowsRead)> progress;
        /// A data set whose table file or layout could not be extracted or
        /// read, with the reason (it is not passed to dataSetRead). Return
        /// true to go on with the next data set; when unset, or on false,
        /// the read stops with that error.
        std::function<bool(const PackageDataSet &dataSet, const QString &errorText)> dataSetFailed;
    };

    /// What remains after the data sets: the cell notes and the comments.
    struct Extras {
        bool hasNotes = false;
        MemoryTable notes; ///< the "notes" entry's table as stored
        bool hasComments = false;
        QString comments;
        int dataSetCount = 0;
    };

    /// Reads the package at path with the password (UTF-8 bytes, empty for
    /// none) into the store's folder; the store is closed and reopened.
    Result read(const QString &path, const QByteArray &password, TableStore &store,
                const Callbacks &callbacks, Extras &extras);
    /// The same from an archive the caller has open, with its password set on it.
    Result read(ZipArchiveReader &zip, TableStore &store, const Callbacks &callbacks,
                Extras &extras);

    /// With false, table files are only extracted into the store's folder
    /// (enough for local SQL) and every data set comes with an empty table;
    /// hasTable then tells that its file was extracted. Default true.
    void setReadTables(bool read) { m_readTables = read; }

    /// Only the data sets at the positions (0-based, in datasetid order) for
    /// which wanted returns true are extracted, read and delivered; the
    /// others are skipped without a callback but still counted. Unset: all.
    void setWanted(std::function<bool(int position)> wanted) { m_wanted = std::move(wanted); }

    /// Byte limits of the text entries, each fitting its use (docs/notes/reliability.md):
    /// the data-set list with each data set's notes and SQL,
    static constexpr qint64 kMaxSummaryBytes = qint64(16) << 20;
    /// the cell notes (at most kMaxCellNotes notes of at most 1024 characters),
    static constexpr qint64 kMaxNotesBytes = qint64(32) << 20;
    /// one data set's column layout (six keys per column),
    static constexpr qint64 kMaxLayoutBytes = qint64(1) << 20;
    /// the package comments, typed by a person.
    static constexpr qint64 kMaxCommentsBytes = qint64(1) << 20;
    /// Most data sets a summary may list; more, or one datasetid listed twice,
    /// is a damaged summary and stops the read.
    static constexpr int kMaxDataSets = 10000;
    /// Most cell notes a package may carry.
    static constexpr int kMaxCellNotes = 1000000;
    /// What one read may unpack (table files written and text entries read) against the
    /// package's own size: real packages stay far below (see reliability.md).
    static constexpr qint64 kUnpackRatio = 200;
    /// What any package may unpack, however small.
    static constexpr qint64 kUnpackFloorBytes = qint64(32) << 20;
    /// The most a package of that size may unpack to.
    static qint64 unpackAllowance(qint64 packageBytes);
    /// Why the open package's summary entry is too large to read, or empty.
    static QString summaryTooLarge(const ZipArchiveReader &zip);

private:
    /// Layout and table of one data set; the reason it failed, or empty.
    QString readDataSetParts(ZipArchiveReader &zip, TableStore &store, const Callbacks &callbacks,
                             PackageDataSet &dataSet, const QString &extractError) const;

    bool isWanted(int position) const { return !m_wanted || m_wanted(position); }
    /// Why the entries this read would unpack are too large, or empty.
    QString checkSizes(const ZipArchiveReader &zip, const std::vector<int> &datasetIds,
                       qint64 &unpackBytes) const;

    bool m_readTables = true;
    std::function<bool(int position)> m_wanted;
};

} // namespace rowcrate

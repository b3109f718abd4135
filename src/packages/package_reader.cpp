/*
 * Reads a package archive after checking its sizes up front. read() extracts the summary and
 * parses it into rows sorted by datasetid, and rejects a summary with too many or repeated ids.
 * checkSizes then totals every entry the read will unpack against unpackAllowance before anything
 * is written. A first pass writes each wanted table file and the settings entry into the store's
 * folder, then the database is opened. A second pass delivers each data set through
 * readDataSetParts and the callbacks, and the cell notes and comments go last into Extras.
 */
#include "packages/package_reader.h"

#include "core/format_byte_size.h"
#include "core/text_codec.h"
#include "packages/package_tables.h"
#include "packages/record_stream.h"
#include "packages/table_store.h"
#include "packages/zip_archive_reader.h"

#include <QDir>
#include <QHash>
#include <QStorageInfo>

#include <algorithm>

namespace rowcrate {

namespace {

// One usable summary row; hasSql separates a NULL sql cell from an empty one, and notes and sql
// stay empty when their columns are absent.
struct SummaryRow {
    int datasetId = 0;
    QString notes;
    bool hasSql = false;
    QString sql;
};

PackageReader::Result failure(const QString &text)
{
    return {PackageReader::Status::Error, text};
}

/// Summary rows sorted by datasetid (the column is there, readSummary checked it); rows
/// without an id are skipped.
std::vector<SummaryRow> summaryRows(const MemoryTable &summary)
{
    // fieldIndex gives a negative index for a missing column; notes and sql are optional,
    // datasetid is not.
    const int idCol = summary.fieldIndex(u"datasetid");
    const int notesCol = summary.fieldIndex(u"notes");
    const int sqlCol = summary.fieldIndex(u"sql");
    std::vector<SummaryRow> rows;
    if (idCol < 0)
        return rows;
    for (qsizetype r = 0; r < summary.rowCount(); ++r) {
        if (summary.isNull(r, idCol))
            continue;
        SummaryRow row;
        row.datasetId = static_cast<int>(summary.intValue(r, idCol));
        if (notesCol >= 0)
            row.notes = summary.value(r, notesCol).toString();
        if (sqlCol >= 0 && !summary.isNull(r, sqlCol)) {
            row.hasSql = true;
            row.sql = summary.value(r, sqlCol).toString();
        }
        rows.push_back(std::move(row));
    }
    // Sorting by id fixes the positions every later step uses and puts repeated ids next to each
    // other for repeatedDataSet.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SummaryRow &a, const SummaryRow &b) { return a.datasetId < b.datasetId; });
    return rows;
}

/// Rows of every table file that was extracted; files that cannot be counted add nothing.
qint64 countTableRows(TableStore &store, const std::vector<SummaryRow> &rows,
                      const QHash<int, QString> &extractErrors)
{
    qint64 total = 0;
    for (const SummaryRow &row : rows) {
        // Data sets whose extraction failed are left out; a negative count from the store adds 0
        // through the max.
        if (!extractErrors.contains(row.datasetId))
            total += std::max<qint64>(store.rowCount(PackageTables::tableName(row.datasetId)), 0);
    }
    return total;
}

bool stopRequested(const PackageReader::Callbacks &callbacks)
{
    return callbacks.stopRequested && callbacks.stopRequested();
}

QString tooManyDataSets()
{
    return QStringLiteral("The summary lists more than %1 data sets.").arg(PackageReader::kMaxDataSets);
}

/// The error for a datasetid listed twice, or empty. Genuine packages list
/// each data set once (gaps between ids are fine); a repeated id would make
/// every repetition extract and read the same table file again.
QString repeatedDataSet(const std::vector<SummaryRow> &sortedRows)
{
    // Works only on rows sorted by id, where any repeat sits next to its first occurrence.
    const auto repeated = std::adjacent_find(
        sortedRows.begin(), sortedRows.end(),
        [](const SummaryRow &a, const SummaryRow &b) { return a.datasetId == b.datasetId; });
    if (repeated != sortedRows.end())
        return QStringLiteral("The summary lists datasetid %1 more than once.")
            .arg(repeated->datasetId);
    return {};
}

qint64 freeDiskBytes(const QString &folder)
{
    const QStorageInfo info(folder);
    // When the folder's volume cannot be queried, extraction gets NoLimit and so no disk-space
    // limit.
    return info.isValid() ? info.bytesAvailable() : ZipArchiveReader::NoLimit;
}

const QString kSummaryEntry = QStringLiteral("summary");
const QString kNotesEntry = QStringLiteral("notes");
const QString kCommentsEntry = QStringLiteral("comments");
const QString kTransEntry = QStringLiteral("nxTrans.cfg");
constexpr qint64 kMaxTransBytes = qint64(1) << 20;

/// The error for an entry above its limit, or empty.
QString tooLarge(const ZipArchiveReader::Entry *entry, qint64 limit, const QString &use)
{
    // An absent entry needs no check; a size exactly at the limit passes.
    if (!entry || entry->size <= limit)
        return {};
    return QStringLiteral("The entry \"%1\" is too large: %2, at most %3 allowed for %4.")
        .arg(entry->name, formatByteSize(entry->size), formatByteSize(limit), use);
}

} // namespace

QString PackageReader::summaryTooLarge(const ZipArchiveReader &zip)
{
    return tooLarge(zip.findEntry(kSummaryEntry), kMaxSummaryBytes,
                    QStringLiteral("the list of data sets"));
}

qint64 PackageReader::unpackAllowance(qint64 packageBytes)
{
    // Comparing with NoLimit / kUnpackRatio before multiplying keeps the product from overflowing.
    // Example: a 1 MiB package allows 200 MiB; a 100 KiB one gives 20,000 KiB, under the 32 MiB
    // floor, so 32 MiB.
    const qint64 ratioBytes = packageBytes > ZipArchiveReader::NoLimit / kUnpackRatio
                                  ? ZipArchiveReader::NoLimit
                                  : packageBytes * kUnpackRatio;
    return std::max(kUnpackFloorBytes, ratioBytes);
}

QString PackageReader::checkSizes(const ZipArchiveReader &zip, const std::vector<int> &datasetIds,
                                  qint64 &unpackBytes) const
{
    unpackBytes = 0;
    auto plan = [&](const QString &name, qint64 limit, const QString &use) {
        const ZipArchiveReader::Entry *entry = zip.findEntry(name);
        if (entry)
            unpackBytes =
                std::min(ZipArchiveReader::NoLimit - entry->size, unpackBytes) + entry->size;
        return tooLarge(entry, limit, use);
    };
    QString error = plan(kSummaryEntry, kMaxSummaryBytes, QStringLiteral("the list of data sets"));
    for (int id : datasetIds) {
        // After the first limit error nothing more is planned, so unpackBytes is complete only on
        // success.
        if (error.isEmpty())
            error = plan(PackageTables::layoutFileName(id), kMaxLayoutBytes,
                         QStringLiteral("a column layout"));
        if (error.isEmpty())
            plan(PackageTables::tableFileName(id), ZipArchiveReader::NoLimit, {});
    }
    if (error.isEmpty())
        error = plan(kTransEntry, kMaxTransBytes, QStringLiteral("the table store's settings"));
    if (error.isEmpty())
        error = plan(kNotesEntry, kMaxNotesBytes, QStringLiteral("cell notes"));
    if (error.isEmpty())
        error = plan(kCommentsEntry, kMaxCommentsBytes, QStringLiteral("package comments"));
    if (!error.isEmpty())
        return error;
    const qint64 allowed = unpackAllowance(zip.archiveSize());
    if (unpackBytes <= allowed)
        return {};
    return QStringLiteral("The package would unpack to %1, more than the %2 allowed for a file of "
                          "%3 (%4 times its size): it looks like a decompression bomb.")
        .arg(formatByteSize(unpackBytes), formatByteSize(allowed),
             formatByteSize(zip.archiveSize()))
        .arg(kUnpackRatio);
}

QString PackageReader::readDataSetParts(ZipArchiveReader &zip, TableStore &store,
                                        const Callbacks &callbacks, PackageDataSet &dataSet,
                                        const QString &extractError) const
{
    const QString layoutFile = PackageTables::layoutFileName(dataSet.datasetId);
    // The layout is read before the extraction error is returned, so a failed data set reaches
    // dataSetFailed with its layout when that opened.
    if (zip.contains(layoutFile)) {
        const ZipResult z = zip.extract(layoutFile, dataSet.layoutIni, kMaxLayoutBytes);
        if (!z.ok())
            return z.message;
        dataSet.hasLayout = true;
    }
    if (!extractError.isEmpty())
        return extractError;
    // A table file missing from the archive is not an error: the data set is delivered with
    // hasTable false.
    if (!zip.contains(PackageTables::tableFileName(dataSet.datasetId)))
        return {};
    // With tables not read, hasTable is set as soon as the file exists, and table stays empty.
    if (m_readTables) {
        TableStore::Progress progress;
        // The adapter captures position and callbacks by reference; it is called only within
        // openTable, while both exist.
        const int position = dataSet.position;
        if (callbacks.progress)
            progress = [&](qint64 rowsRead) { return callbacks.progress(position, rowsRead); };
        const TableStore::Result opened = store.openTable(dataSet.tableName, dataSet.table, progress);
        if (!opened)
            return opened.errorText;
    }
    dataSet.hasTable = true;
    return {};
}

PackageReader::Result PackageReader::read(const QString &path, const QByteArray &password, TableStore &store,
                                          const Callbacks &callbacks, Extras &extras)
{
    // The store is closed before the archive is opened, so a file that fails to open still leaves
    // it closed.
    store.closeAll();
    ZipArchiveReader zip;
    zip.setPassword(password);
    const ZipResult opened = zip.open(path);
    if (!opened.ok())
        return failure(opened.message);
    return read(zip, store, callbacks, extras);
}

PackageReader::Result PackageReader::read(ZipArchiveReader &zip, TableStore &store,
                                          const Callbacks &callbacks, Extras &extras)
{
    store.closeAll();
    const QString folder = store.tableFolder();
    // The progress below reads this call's locals; an archive the caller keeps must not call it
    // afterwards.
    struct ProgressReset {
        ZipArchiveReader &zip;
        // Runs on every return, since progressReset is built before the first one, clearing the
        // lambda that refers to unpacked, unpackTotal and callbacks.
        ~ProgressReset() { zip.setProgress({}); }
    } progressReset{zip};

    if (!zip.contains(kSummaryEntry))
        return {Status::NotAPackage, {}};

    const ZipArchiveReader::Entry *summaryEntry = zip.findEntry(kSummaryEntry);
    if (const QString error = summaryTooLarge(zip); !error.isEmpty())
        return failure(error);

    QByteArray bytes;
    ZipResult z = zip.extract(kSummaryEntry, bytes, kMaxSummaryBytes);
    if (!z.ok())
        return failure(z.message);
    MemoryTable summary;
    QString summaryError;
    // One row past the limit is enough to tell the summary is too long.
    if (!PackageTables::readSummary(bytes, summary, &summaryError, kMaxDataSets + 1))
        return failure(summaryError);
    // Releases the summary bytes before the table files are written; the buffer is reused for
    // notes and comments.
    bytes = QByteArray();
    if (summary.rowCount() > kMaxDataSets)
        return failure(tooManyDataSets());
    // Rows without a datasetid are dropped here, so rows.size() can be below summary.rowCount().
    const std::vector<SummaryRow> rows = summaryRows(summary);
    if (const QString damage = repeatedDataSet(rows); !damage.isEmpty())
        return failure(damage);

    // Everything this read will unpack is checked before the first byte is written.
    std::vector<int> wantedIds;
    // isWanted is asked with the index in the sorted rows, the same position the second pass uses.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (isWanted(int(i)))
            wantedIds.push_back(rows[i].datasetId);
    }
    qint64 unpackTotal = 0;
    if (const QString error = checkSizes(zip, wantedIds, unpackTotal); !error.isEmpty())
        return failure(error);
    if (callbacks.summaryRead)
        callbacks.summaryRead(static_cast<int>(rows.size()));
    // The summary is already unpacked but is part of unpackTotal, so the counter starts at its
    // size; for example, a 1 MiB summary of a 50 MiB total first reports just over 1 MiB.
    qint64 unpacked = summaryEntry->size;
    // The callback stays set through the layout, notes and comments extractions too; stopRequested
    // is asked first, and a false return asks the archive to stop.
    zip.setProgress([&](qint64 bytes) {
        unpacked += bytes;
        if (stopRequested(callbacks))
            return false;
        return !callbacks.unpacking || callbacks.unpacking(unpacked, unpackTotal);
    });

    // First pass: every table file into the folder, under the name we computed.
    // With a dataSetFailed callback a failed extraction waits for the second
    // pass, where that data set is reported in its turn.
    QHash<int, QString> extractErrors;
    for (size_t i = 0; i < rows.size(); ++i) {
        const SummaryRow &row = rows[i];
        const QString file = PackageTables::tableFileName(row.datasetId);
        if (!isWanted(int(i)) || !zip.contains(file))
            continue;
        // Free space is queried again for each file, so files already written lower the limit of
        // the next.
        z = zip.extractToScratchFile(file, QDir(folder).filePath(file), freeDiskBytes(folder));
        if (z.error == ZipError::Cancelled)
            return {Status::Cancelled, {}};
        if (!z.ok()) {
            if (!callbacks.dataSetFailed)
                return failure(z.message);
            extractErrors.insert(row.datasetId, z.message);
        }
    }
    // A failure to extract the settings entry always stops the read, whatever dataSetFailed does.
    if (zip.contains(kTransEntry)) {
        z = zip.extractToScratchFile(kTransEntry, QDir(folder).filePath(kTransEntry),
                                     kMaxTransBytes);
        if (z.error == ZipError::Cancelled)
            return {Status::Cancelled, {}};
        if (!z.ok())
            return failure(z.message);
    }

    // Opened only after every table file and the settings entry are in the folder; countTableRows
    // below needs the opened store.
    const TableStore::Result dbOpened = store.openDatabase();
    if (!dbOpened)
        return failure(dbOpened.errorText);
    if (callbacks.rowsCounted && m_readTables)
        callbacks.rowsCounted(countTableRows(store, rows, extractErrors));

    // Second pass: each data set with its table, layout, SQL and notes.
    int position = 0;
    for (const SummaryRow &row : rows) {
        if (stopRequested(callbacks))
            return {Status::Cancelled, {}};
        // Skipped data sets still advance position and dataSetCount, so positions keep matching
        // the summary.
        if (!isWanted(position)) {
            extras.dataSetCount = ++position;
            continue;
        }
        if (callbacks.dataSetStarted)
            callbacks.dataSetStarted(position, PackageTables::tableName(row.datasetId));
        PackageDataSet dataSet;
        dataSet.position = position;
        dataSet.datasetId = row.datasetId;
        dataSet.tableName = PackageTables::tableName(row.datasetId);
        dataSet.notes = row.notes;
        dataSet.hasSql = row.hasSql;
        dataSet.sql = row.sql;

        const QString error = readDataSetParts(zip, store, callbacks, dataSet,
                                               extractErrors.value(row.datasetId));
        // A table read that ended because a stop was requested is reported as Cancelled, not as an
        // error.
        if (!error.isEmpty() && stopRequested(callbacks))
            return {Status::Cancelled, {}};
        // Example with three data sets: if the one at position 1 fails and dataSetFailed is unset,
        // the read stops with dataSetCount 1; if dataSetFailed returns true, the count becomes 2
        // and dataSetRead is skipped.
        if (!error.isEmpty() && (!callbacks.dataSetFailed || !callbacks.dataSetFailed(dataSet, error)))
            return failure(error);
        ++position;
        extras.dataSetCount = position;
        if (!error.isEmpty())
            continue;
        // A false from dataSetRead ends with Status::Error, not Cancelled.
        if (callbacks.dataSetRead && !callbacks.dataSetRead(dataSet))
            return failure(QStringLiteral("Reading was cancelled."));
    }

    if (zip.contains(kNotesEntry)) {
        z = zip.extract(kNotesEntry, bytes, kMaxNotesBytes);
        if (z.error == ZipError::Cancelled)
            return {Status::Cancelled, {}};
        if (!z.ok())
            return failure(z.message);
        // Reading one row past kMaxCellNotes is enough to see the limit was exceeded.
        const RecordStreamResult notesParsed =
            RecordStream::read(bytes, extras.notes, kMaxCellNotes + 1);
        if (!notesParsed.ok)
            return failure(notesParsed.error);
        if (extras.notes.rowCount() > kMaxCellNotes) {
            // The notes table is emptied so the caller gets no partial notes with the failure.
            extras.notes = MemoryTable();
            return failure(
                QStringLiteral("The package holds more than %1 cell notes.").arg(kMaxCellNotes));
        }
        extras.hasNotes = true;
    }

    if (zip.contains(kCommentsEntry)) {
        z = zip.extract(kCommentsEntry, bytes, kMaxCommentsBytes);
        if (z.error == ZipError::Cancelled)
            return {Status::Cancelled, {}};
        if (!z.ok())
            return failure(z.message);
        extras.comments = TextCodec::decodeText(bytes).text;
        extras.hasComments = true;
    }
    return {};
}

} // namespace rowcrate

/*
 * Builds a package archive from a list of data sets. It encodes and size-checks the comments,
 * empties and reopens the table store's folder, and copies each data set's table into it under a
 * numbered name. It then adds every file of that folder, each layout, a notes record stream, a
 * summary record stream and the comments to a zip archive. Cell notes and summary rows collect in
 * two memory tables while the data sets are walked, and are serialized only after all tables are
 * copied. Every early return goes through fail() or cancelled(), and ArchiveGuard then discards
 * the unclosed archive.
 */
#include "packages/package_writer.h"

#include "core/format_byte_size.h"
#include "core/text_codec.h"
#include "packages/package_reader.h"
#include "packages/package_tables.h"
#include "packages/record_stream.h"
#include "packages/table_store.h"
#include "packages/zip_archive_writer.h"

#include <QDir>
#include <QFileInfo>

namespace rowcrate {

namespace {

/// Discards the archive (and its temporary file) unless it was closed.
struct ArchiveGuard {
    // Held by reference, so the guard must not outlive the writer. write() declares the guard
    // after the writer, which destroys the guard first.
    ZipArchiveWriter &zip;
    ~ArchiveGuard()
    {
        // After a successful close() the archive is no longer open, so only early returns reach
        // discard().
        if (zip.isOpen())
            zip.discard();
    }
};

/// Why a text entry cannot go into a package (readers refuse it above its limit), or empty.
QString tooLarge(const QByteArray &entry, qint64 limit, const QString &what)
{
    // An entry of exactly the limit passes. For example, with a limit of 1000 bytes, an entry of
    // 1001 bytes gets the message.
    if (entry.size() <= limit)
        return {};
    return QStringLiteral("The %1 take %2, more than the %3 a package can carry.")
        .arg(what, formatByteSize(entry.size()), formatByteSize(limit));
}

void removeTableFiles(const QString &folder)
{
    // Only plain files are removed, so subfolders survive. Tables left from an earlier write would
    // otherwise be zipped by the folder walk in write().
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
}

} // namespace

QByteArray PackageWriter::encodeComments(const QString &comments)
{
    QString text = comments;
    // CR LF is folded first so it does not become two line ends. For example, "a\r\nb\rc\n" ends
    // up as "a\r\nb\r\nc\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (TextCodec::fitsWindows1252(text))
        return TextCodec::encodeWindows1252(text);
    // The three leading bytes are the UTF-8 byte-order mark, which marks the text as UTF-8 rather
    // than Windows-1252.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

PackageWriter::Result PackageWriter::write(const std::vector<PackageDataSetInput> &dataSets,
                                           const PackageWriteOptions &options, TableStore &store, const Log &log)
{
    // An empty Log function is simply skipped, so logging is optional.
    auto say = [&](const QString &message) {
        if (log)
            log(message);
    };
    Result result;
    // Puts the message into the result and the log, and returns the result for an early return;
    // success stays false.
    auto fail = [&](const ZipResult &z) {
        result.errorText = z.message;
        say(QStringLiteral("  error: ") + z.message);
        return result;
    };

    say(QStringLiteral("export started"));
    const QByteArray comments = encodeComments(options.comments);
    // Comments are checked before the store is touched, so oversized comments leave the table
    // folder as it was.
    if (const QString error = tooLarge(comments, PackageReader::kMaxCommentsBytes,
                                       QStringLiteral("package comments"));
        !error.isEmpty())
        return fail(ZipResult::failure(ZipError::TooLarge, error));
    // Tables are closed so their files can be deleted and the database reopened on an empty
    // folder.
    store.closeAll();
    removeTableFiles(store.tableFolder());
    const TableStore::Result reopened = store.openDatabase();
    if (!reopened) {
        result.errorText = reopened.errorText;
        say(QStringLiteral("  error: ") + reopened.errorText);
        return result;
    }

    ZipArchiveWriter zip;
    ZipResult z = zip.create(options.outputPath, options.password, options.compression,
                             options.encryption);
    if (!z.ok())
        return fail(z);
    // From here on, every return goes through the guard, which discards the unclosed archive.
    ArchiveGuard guard{zip};

    // Progress callbacks that said stop: the write ends as cancelled, not as failed.
    bool stopped = false;
    qint64 rowsCopied = 0;
    // Only data sets given as tables count toward the total; sources add nothing, so copyProgress
    // covers table copies only.
    qint64 rowsToCopy = 0;
    for (const PackageDataSetInput &input : dataSets)
        rowsToCopy += input.table ? input.table->rowCount() : 0;
    // done counts rows of the current table only. Adding rowsCopied makes the count run over all
    // tables: 500 rows from earlier tables plus 20 now reports 520. Once stopped is set, it stays
    // set.
    auto reportCopied = [&](qint64 done) {
        if (options.copyProgress && !options.copyProgress(rowsCopied + done, rowsToCopy))
            stopped = true;
        return !stopped;
    };
    auto cancelled = [&] {
        result.cancelled = true;
        result.errorText = QStringLiteral("cancelled");
        say(QStringLiteral("export cancelled"));
        return result;
    };

    MemoryTable notes = PackageTables::makeNotesTable();
    MemoryTable summary = PackageTables::makeSummaryTable();
    int k = 0;
    for (const PackageDataSetInput &input : dataSets) {
        say(QStringLiteral("creating data set %1...").arg(k + 1));
        // Names follow position k, so a data set without a table still uses up its number.
        const QString tableName = PackageTables::tableName(k);
        if (input.table || input.source) {
            const TableStore::Result copied =
                input.table
                    ? store.createTableFrom(tableName, *input.table,
                                            [&](qint64 done, qint64) { return reportCopied(done); })
                    : store.createTableWith(tableName, [&](const QString &path, QString *error,
                                                           bool *storageFailed) {
                          // The source writes its own table file at path. storageFailed tells a
                          // disk failure apart from refused rows.
                          return input.source->writeTable(path, tableName, error, storageFailed);
                      });
            // Checked before the copy result, so a stop during the copy ends as cancelled even
            // when the copy also failed.
            if (stopped)
                return cancelled();
            if (input.table) {
                rowsCopied += input.table->rowCount();
                // A done of zero reports the finished table's total and lets copyProgress stop
                // between tables.
                if (!reportCopied(0))
                    return cancelled();
            }
            // Rows the table refuses leave the data set without its table, as readers expect;
            // a full or failing disk would silently drop data, so it stops the write instead.
            if (!copied && copied.storageFailed)
                return fail(ZipResult::failure(ZipError::Io, copied.errorText));
            if (!copied)
                say(QStringLiteral("  error: ") + copied.errorText);
        } else {
            say(QStringLiteral("  error: no table"));
        }
        // The input's own layout is used unless only a source is given; then the source supplies
        // it.
        const std::optional<QByteArray> layout =
            input.table || !input.source ? input.layoutIni : input.source->layoutIni();
        if (layout) {
            z = zip.addData(PackageTables::layoutFileName(k), *layout);
            if (!z.ok())
                return fail(z);
        }
        for (const PackageCellNote &note : input.cellNotes) {
            // Only columns 1 to 4 are filled: the data set number, the cell row, the cell column
            // and the cut note text.
            const qsizetype r = notes.appendRow();
            notes.setInt(r, 1, k);
            notes.setInt(r, 2, note.rowIndex);
            notes.setInt(r, 3, note.colIndex);
            notes.setText(r, 4, PackageTables::cutNote(note.text));
        }
        // Every data set gets one summary row, even one without a table. Column 2 stays unset when
        // there is no SQL text.
        const qsizetype s = summary.appendRow();
        summary.setInt(s, 0, k);
        summary.setText(s, 1, input.notes);
        if (input.sql)
            summary.setText(s, 2, *input.sql);
        ++k;
    }

    say(QStringLiteral("saving consolidated data sets..."));
    // Closing the tables first makes their files complete on disk before they are zipped.
    store.closeAll();
    QDir folder(store.tableFolder());
    // Sorted by name so the archive order is stable. Every file in the folder goes in, which is
    // why the folder was emptied at the start.
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        z = zip.addFile(name, folder.filePath(name));
        if (!z.ok())
            return fail(z);
    }

    say(QStringLiteral("saving notes..."));
    // The note count is checked before serializing, so no stream is built for a list readers would
    // refuse.
    if (notes.rowCount() > PackageReader::kMaxCellNotes)
        return fail(ZipResult::failure(
            ZipError::TooLarge, QStringLiteral("The data sets hold %1 cell notes, more than the %2 "
                                               "a package can carry.")
                                    .arg(notes.rowCount())
                                    .arg(PackageReader::kMaxCellNotes)));
    const QByteArray notesBytes = RecordStream::write(notes);
    if (const QString error =
            tooLarge(notesBytes, PackageReader::kMaxNotesBytes, QStringLiteral("cell notes"));
        !error.isEmpty())
        return fail(ZipResult::failure(ZipError::TooLarge, error));
    z = zip.addData(QStringLiteral("notes"), notesBytes);
    if (!z.ok())
        return fail(z);
    say(QStringLiteral("saving summary..."));
    const QByteArray summaryBytes = RecordStream::write(summary);
    if (const QString error = tooLarge(summaryBytes, PackageReader::kMaxSummaryBytes,
                                       QStringLiteral("notes and SQL texts of the data sets"));
        !error.isEmpty())
        return fail(ZipResult::failure(ZipError::TooLarge, error));
    z = zip.addData(QStringLiteral("summary"), summaryBytes);
    if (!z.ok())
        return fail(z);
    say(QStringLiteral("saving comments..."));
    z = zip.addData(QStringLiteral("comments"), comments);
    if (!z.ok())
        return fail(z);

    if (options.progress) {
        // Installed only now, so this byte progress covers just the compression done inside
        // close().
        zip.setProgress([&](qint64 done, qint64 total) {
            stopped = !options.progress(done, total);
            return !stopped;
        });
    }
    // stopRequested is asked at close. When it is absent, the lambda always lets the close go on.
    z = zip.close([&options] { return !options.stopRequested || !options.stopRequested(); });
    // stopped is tested before z, so a progress stop is reported as cancelled whatever close()
    // returned.
    if (stopped)
        return cancelled();
    if (!z.ok())
        return fail(z);

    result.success = true;
    // The size is read back from the finished file at outputPath.
    result.fileSize = QFileInfo(options.outputPath).size();
    say(QStringLiteral("export completed"));
    say(QStringLiteral("file (%1) created successfully").arg(options.outputPath));
    say(QStringLiteral("file size: ") + formatByteSize(result.fileSize));
    return result;
}

} // namespace rowcrate

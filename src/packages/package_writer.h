#pragma once

#include "core/memory_table.h"
#include "core/package_data_set_input.h"
#include "packages/zip_encryption.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace rowcrate {

class TableStore;

struct PackageWriteOptions {
    QString outputPath;
    QByteArray password; ///< UTF-8 bytes; empty writes an unprotected package
    ZipEncryption encryption = ZipEncryption::Compatible; ///< used with a password
    int compression = 2; ///< 1 "Minimum", 2 "Normal", 3 "Maximum"
    QString comments;
    /// Asked once the package is written, before it replaces the target: true abandons it and
    /// leaves the target as it was.
    std::function<bool()> stopRequested;
    /// Bytes of the table files compressed so far and in all, while the archive is written;
    /// false stops the write and leaves the target as it was.
    std::function<bool(qint64 done, qint64 total)> progress;
    /// Rows of the data sets' tables copied into table files so far and in all, before the
    /// archive is written; false stops the write and leaves the target as it was.
    std::function<bool(qint64 done, qint64 total)> copyProgress;
};

/// Writes data sets into a new package: the tables through the store, their
/// layouts, the cell notes, the summary and the comments, logging each step.
/// The package appears under its name only when complete.
class PackageWriter
{
public:
    using Log = std::function<void(const QString &message)>;

    struct Result {
        bool success = false;
        QString errorText;
        qint64 fileSize = 0;
        bool cancelled = false; ///< a progress callback stopped the write
    };

    /// Data sets are numbered 1, 2, ... in the order given. A data set whose
    /// table cannot be copied is logged ("  error: ...") and its other parts
    /// are still written. Cell notes are cut at 1024 characters.
    Result write(const std::vector<PackageDataSetInput> &dataSets, const PackageWriteOptions &options,
                 TableStore &store, const Log &log);

    /// Comments as stored: Windows-1252 when every character fits, else
    /// UTF-8 with its byte-order mark; lines end in CR LF.
    static QByteArray encodeComments(const QString &comments);
};

} // namespace rowcrate

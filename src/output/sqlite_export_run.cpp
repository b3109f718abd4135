#include "output/sqlite_export_run.h"

#include "core/format_byte_size.h"
#include "core/pending_file.h"
#include "output/export_to_sqlite.h"

#include <QFileInfo>

#include <optional>

namespace rowcrate
{

bool SqliteExportRun::run(const Options &options, const std::vector<Item> &items, const Log &log)
{
    log(QStringLiteral("export started"));
    const QString fileName = options.fileName.trimmed();
    // An existing file is replaced by a new database built beside it, only once that is
    // complete: a run that cannot even open it leaves the old file as it was.
    std::optional<PendingFile> replacement;
    QString databaseName = fileName;
    if (QFileInfo::exists(fileName) && options.overwrite) {
        replacement.emplace(fileName);
        if (replacement->reserve()) {
            databaseName = replacement->path();
        } else {
            log(QStringLiteral("  error: failed to delete database file: ") + fileName);
            replacement.reset();
        }
    }
    {
        ExportToSQLite exporter;
        if (!exporter.openExportDatabase(databaseName, options.exclusive, options.synchronousOff,
                                         options.dropTables)) {
            log(QStringLiteral("error initializing database: ") +
                exporter.messages().join(QLatin1Char('\n')));
            replacement.reset();
        } else {
            for (const Item &item : items) {
                if (!item.table)
                    continue;
                log(QStringLiteral("exporting into table: ") + item.tableName +
                    QStringLiteral("..."));
                if (exporter.exportTable(*item.table, item.tableName))
                    log(QStringLiteral("  completed."));
                else
                    log(QStringLiteral("  error: ") + exporter.messages().join(QLatin1Char('\n')));
            }
        }
    } // closing the database before it is put in place and its size read
    if (replacement) {
        if (replacement->commit())
            log(QStringLiteral("deleted existing database file: ") + fileName);
        else
            log(QStringLiteral("  error: failed to delete database file: ") + fileName + ": " +
                replacement->errorString());
    }
    log(QStringLiteral("export completed"));
    const QFileInfo info(fileName);
    if (!info.exists())
        return false;
    log(QStringLiteral("database file name: ") + fileName);
    log(QStringLiteral("file size: ") + rowcrate::formatByteSize(info.size()));
    return true;
}

} // namespace rowcrate

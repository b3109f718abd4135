#include "output/sqlite_export_run.h"

#include "core/format_byte_size.h"
#include "output/export_to_sqlite.h"

#include <QFile>
#include <QFileInfo>

namespace rowcrate
{

bool SqliteExportRun::run(const Options &options, const std::vector<Item> &items, const Log &log)
{
    log(QStringLiteral("export started"));
    const QString fileName = options.fileName.trimmed();
    if (QFileInfo::exists(fileName) && options.overwrite) {
        if (QFile::remove(fileName))
            log(QStringLiteral("deleted existing database file: ") + fileName);
        else
            log(QStringLiteral("  error: failed to delete database file: ") + fileName);
    }
    {
        ExportToSQLite exporter;
        if (!exporter.openExportDatabase(fileName, options.exclusive, options.synchronousOff,
                                         options.dropTables)) {
            log(QStringLiteral("error initializing database: ") +
                exporter.messages().join(QLatin1Char('\n')));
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
    } // closing the database before its size is read
    log(QStringLiteral("export completed"));
    const QFileInfo info(fileName);
    if (!info.exists())
        return false;
    log(QStringLiteral("database file name: ") + fileName);
    log(QStringLiteral("file size: ") + rowcrate::formatByteSize(info.size()));
    return true;
}

} // namespace rowcrate

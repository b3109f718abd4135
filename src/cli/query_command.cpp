/*
 * Implements the query command. It opens the package and extracts every data set's table file into
 * a TableStore through PackageLoad in Extract mode. It then runs one SQL statement through the
 * store and writes the result as CSV on standard output. Data sets that cannot be read only
 * produce warnings, while an error outside the data sets ends the command. A stop request is
 * checked after loading, after the query and after writing, and each time it returns the
 * interrupted status ahead of any other outcome.
 */
#include "cli/query_command.h"

#include "cli/argument_cursor.h"
#include "cli/console.h"
#include "cli/csv_writer.h"
#include "cli/package_load.h"
#include "cli/package_opener.h"
#include "cli/source_database.h"
#include "cli/stop_signals.h"
#include "packages/table_store.h"

namespace rowcrate
{

namespace
{

// Command name handed to Console for usage and help output.
const QString kCommand = QStringLiteral("query");

} // namespace

QString QueryCommand::help()
{
    return QStringLiteral(
        "Usage: rowcrate query PKG.rcb SQL [--password-file FILE]\n"
        "Runs the SQL statement over the package's data sets, which are the tables ds1,\n"
        "ds2, ... (each with its row identifier column SQLROWSUNIQUEIDENTIFIER), and\n"
        "prints the result on standard output as CSV (RFC 4180): a header row, CR LF\n"
        "line ends, fields with a comma, quote or line break in quotes. NULL is an empty\n"
        "field, empty text \"\"; bytes are written in hexadecimal. A result column named\n"
        "SQLROWSUNIQUEIDENTIFIER is left out. The tables cannot be changed.\n"
        "\n"
        "Options:\n"
        "  --password-file FILE   the password of a protected package is the first line\n"
        "                         of FILE; without it the password is asked for on the\n"
        "                         terminal\n"
        "  -h, --help             show this help\n");
}

int QueryCommand::run(const QStringList &arguments)
{
    ArgumentCursor args(arguments);
    QStringList positional;
    QString passwordFile;
    bool wantsHelp = false;
    const QString usage = args.walkWithPasswordFile(positional, wantsHelp, passwordFile);
    if (const auto status = Console::stopAfterParse(kCommand, usage, wantsHelp, help()))
        return *status;
    // Exactly two positional arguments are required, so SQL containing spaces must arrive as one
    // quoted argument.
    if (positional.size() != 2)
        return Console::usageError(kCommand,
                                   QStringLiteral("give the package file and one SQL statement"));
    const QString path = positional.at(0);
    const QString sql = positional.at(1);

    const PackageOpener::Result opened = PackageOpener::open(path, passwordFile);
    if (!opened.ok) {
        Console::error(path + QStringLiteral(": ") + opened.errorText);
        return Console::Failure;
    }
    QString storeError;
    const auto store = TableStore::create(&storeError);
    if (!store) {
        Console::error(storeError);
        return Console::Failure;
    }
    // The handler only warns about failed data sets and keeps nothing, since the tables go to the
    // store.
    const PackageLoad::Result loaded = PackageLoad::run(
        *opened.archive, *store, PackageLoad::Tables::Extract, [&](PackageLoad::Item &item) {
            if (!item.ok())
                Console::error(QStringLiteral("%1: warning: data set %2 (%3) could not be read: %4")
                                   .arg(path)
                                   .arg(item.dataSet.position + 1)
                                   .arg(item.dataSet.tableName, item.errorText));
        });
    if (StopSignals::stopRequested())
        return Console::interrupted();
    // Failed data sets are not checked here: loaded.read reports only errors outside the data
    // sets, so the query still runs over the tables that were extracted.
    if (!loaded.read.ok()) {
        Console::error(QStringLiteral("%1: %2").arg(path, loaded.read.errorText));
        return Console::Failure;
    }

    MemoryTable result;
    const TableStore::Result ran =
        store->openQuery(sql, result, [](qint64) { return !StopSignals::stopRequested(); });
    // Checked before ran, so a query canceled by a stop reports interruption rather than a query
    // error.
    if (StopSignals::stopRequested())
        return Console::interrupted();
    if (!ran) {
        Console::error(QStringLiteral("query failed: %1").arg(ran.errorText));
        return Console::Failure;
    }
    // Keeps the index of every result column except one named exactly like the row identifier, in
    // result order. With the identifier first among three columns, columns holds 1 and 2.
    std::vector<int> columns;
    for (int col = 0; col < result.fieldCount(); ++col) {
        if (result.field(col).name != QLatin1String(SourceDatabase::kRowIdField))
            columns.push_back(col);
    }
    // Each block goes through Console::write. Returning false on a write error or a stop ends the
    // writing, and written is then false.
    const bool written = CsvWriter::write(result, columns, [](QByteArrayView bytes) {
        return Console::write(bytes) && !StopSignals::stopRequested();
    });
    if (StopSignals::stopRequested())
        return Console::interrupted();
    // Failure here means the CSV could not be fully written to standard output.
    return written ? Console::Success : Console::Failure;
}

} // namespace rowcrate

/*
 * Implements the sqlite command: parses options, refuses an output that would replace the package,
 * loads the requested data sets and builds one export item per table. SqliteExportRun reports
 * problems only as log lines, so the log lambda classifies each line while printing it. The exit
 * status comes from those flags, from the run's result and from data sets the loader could not
 * read.
 */
#include "cli/sqlite_command.h"

#include "cli/argument_cursor.h"
#include "cli/console.h"
#include "cli/data_set_loader.h"
#include "cli/stop_signals.h"
#include "output/sqlite_export_run.h"

#include <QDateTime>

#include <optional>

namespace rowcrate
{

namespace
{

const QString kCommand = QStringLiteral("sqlite");

// Each --table attaches to the most recent --dataset, so order on the command line matters.
struct Target {
    int dataSet = 0;
    std::optional<QString> tableName; ///< the package's table name when not given
};

struct SqliteOptions {
    QString package;
    std::vector<Target> targets; ///< empty: every data set
    SqliteExportRun::Options run;
    QString passwordFile;
    bool help = false;
};

/// Parses the arguments; an empty text on success, else the usage error.
QString parse(const QStringList &arguments, SqliteOptions &o)
{
    ArgumentCursor args(arguments);
    QStringList positional;
    const QString error =
        args.walk(positional, o.help, [&](const QString &option) -> std::optional<QString> {
            QString value;
            if (option == QLatin1String("--out")) {
                if (!args.value(o.run.fileName))
                    return args.errorText();
            } else if (option == QLatin1String("--dataset")) {
                if (!args.value(value))
                    return args.errorText();
                bool ok = false;
                const int number = value.toInt(&ok);
                // Zero, negatives and non-numbers are refused; "--dataset 0" gives the error.
                if (!ok || number < 1)
                    return QStringLiteral(
                               "--dataset must be a data set number, 1 or more, not '%1'")
                        .arg(value);
                o.targets.push_back({number, std::nullopt});
            } else if (option == QLatin1String("--table")) {
                if (!args.value(value))
                    return args.errorText();
                if (o.targets.empty())
                    return QStringLiteral("--table must follow the --dataset it belongs to");
                // A second --table after the same --dataset is refused, not overwritten.
                if (o.targets.back().tableName)
                    return QStringLiteral("--table given twice for --dataset %1")
                        .arg(o.targets.back().dataSet);
                if (value.trimmed().isEmpty())
                    return QStringLiteral("--table: the table name is blank");
                o.targets.back().tableName = value;
            } else if (option == QLatin1String("--overwrite") ||
                       option == QLatin1String("--no-exclusive") ||
                       option == QLatin1String("--synchronous-on") ||
                       option == QLatin1String("--keep-tables")) {
                // These switches take no value.
                if (!args.noValue())
                    return args.errorText();
                if (option == QLatin1String("--overwrite"))
                    o.run.overwrite = true;
                else if (option == QLatin1String("--no-exclusive"))
                    o.run.exclusive = false;
                else if (option == QLatin1String("--synchronous-on"))
                    o.run.synchronousOff = false;
                else
                    o.run.dropTables = false;
            } else if (option == QLatin1String("--password-file")) {
                if (!args.value(o.passwordFile))
                    return args.errorText();
            } else {
                return std::nullopt;
            }
            return QString();
        });
    // With help, the positional and --out checks are skipped.
    if (!error.isEmpty() || o.help)
        return error;
    if (positional.isEmpty())
        return QStringLiteral("the package file is missing");
    if (positional.size() > 1)
        return QStringLiteral("one package file only");
    o.package = positional.first();
    // A blank or whitespace-only --out counts as missing.
    if (o.run.fileName.trimmed().isEmpty())
        return QStringLiteral("--out DB is missing");
    return {};
}

} // namespace

QString SqliteCommand::help()
{
    return QStringLiteral(
        "Usage: rowcrate sqlite PKG.rcb --out DB [--dataset N [--table NAME]]...\n"
        "                       [OPTIONS]\n"
        "Copies data sets of the package into tables of the SQLite database DB (made\n"
        "when missing). Without --dataset every data set is copied, each into a table\n"
        "named as in the package (ds1, ds2, ...). The row identifier column\n"
        "SQLROWSUNIQUEIDENTIFIER is not copied. Each step is logged on standard error.\n"
        "\n"
        "Data set options:\n"
        "  --dataset N            copy data set N (1 = the first); may be repeated\n"
        "  --table NAME           the table for the --dataset before it (default dsN)\n"
        "Options:\n"
        "  --overwrite            replace an existing DB (once the new one is written)\n"
        "  --keep-tables          add the rows to existing tables instead of dropping\n"
        "                         and making them anew\n"
        "  --no-exclusive         do not hold the database locked while writing\n"
        "  --synchronous-on       keep SQLite's synchronous writes (slower, safer)\n"
        "  --password-file FILE   the password of a protected package is the first line\n"
        "                         of FILE; without it the password is asked for on the\n"
        "                         terminal\n"
        "  -h, --help             show this help\n"
        "A table that fails is reported and the others are still copied; the exit\n"
        "status is then 1.\n");
}

int SqliteCommand::run(const QStringList &arguments)
{
    SqliteOptions o;
    const QString usage = parse(arguments, o);
    // A status returned here ends the command before any loading.
    if (const auto status = Console::stopAfterParse(kCommand, usage, o.help, help()))
        return *status;
    // The path is compared trimmed, as the run receives it.
    if (DataSetLoader::wouldReplace(o.package, o.run.fileName.trimmed())) {
        Console::error(QStringLiteral("%1: the database would replace the package itself")
                           .arg(o.run.fileName));
        return Console::Failure;
    }

    // A number given twice stays twice, and each yields its own item below.
    std::vector<int> wanted;
    for (const Target &t : o.targets)
        wanted.push_back(t.dataSet);
    DataSetLoader::Loaded loaded;
    const int status = DataSetLoader::load(o.package, o.passwordFile, wanted, loaded);
    if (status != Console::Success)
        return status;

    std::vector<SqliteExportRun::Item> items;
    // Without targets, each loaded data set goes into the table named in the package.
    if (o.targets.empty()) {
        for (const auto &[number, dataSet] : loaded.dataSets)
            items.push_back({&dataSet.table, dataSet.tableName});
    }
    for (const Target &t : o.targets) {
        const auto it = loaded.dataSets.find(t.dataSet);
        // A requested number that was not loaded gives no item.
        if (it != loaded.dataSets.end())
            items.push_back({&it->second.table, t.tableName.value_or(it->second.tableName)});
    }

    // The run reports failures only in its log: "  error: " under a table, or about the old
    // file (before the tables, or at the end when the new database could not replace it).
    int failedTables = 0;
    bool inTable = false;
    bool deleteFailed = false;
    bool openFailed = false;
    // The order of tests matters. A delete failure is checked before the generic error, so it is
    // not counted against a table. An error before the first table line concerns the old file. For
    // example, "exporting into table: ds1" followed by "  error: ..." adds one failed table.
    const auto log = [&](const QString &line) {
        if (line.startsWith(QLatin1String("exporting into table: ")))
            inTable = true;
        else if (line.startsWith(QLatin1String("  error: failed to delete database file")))
            deleteFailed = true;
        else if (line.startsWith(QLatin1String("  error: ")) && inTable)
            ++failedTables;
        else if (line.startsWith(QLatin1String("  error: ")))
            deleteFailed = true;
        else if (line.startsWith(QLatin1String("error initializing database")))
            openFailed = true;
        // Each log line gets a local timestamp prefix.
        Console::message(
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss: ")) + line);
    };
    const bool exists = SqliteExportRun::run(o.run, items, log);
    // Checked first, so an interrupted run exits with its own status instead of failure messages.
    if (StopSignals::stopRequested())
        return Console::interrupted();
    if (openFailed || !exists) {
        Console::error(QStringLiteral("%1: the database could not be opened").arg(o.run.fileName));
        return Console::Failure;
    }
    if (deleteFailed)
        Console::error(
            QStringLiteral("%1: the existing file could not be deleted").arg(o.run.fileName));
    // The total is items.size(), the number of tables attempted.
    if (failedTables > 0)
        Console::error(QStringLiteral("%1: %2 of %3 tables could not be written")
                           .arg(o.run.fileName)
                           .arg(failedTables)
                           .arg(items.size()));
    // Data sets the loader could not read also fail the command, even when every table was
    // written.
    const bool failed = deleteFailed || failedTables > 0 || loaded.unreadable > 0;
    return failed ? Console::Failure : Console::Success;
}

} // namespace rowcrate

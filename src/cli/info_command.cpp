/*
 * Implements the info command. After parsing one package path and an optional password file, it
 * opens the package with PackageOpener and loads every data set through PackageLoad in Read mode,
 * keeping a DataSetSummary of each as it is handed over. When loading ends it builds the whole
 * listing as one string and prints it. Only after that does it report unreadable data sets and any
 * package-level read error on standard error. Cell-note counts and comments come from the extras
 * filled by the load, and any failed data set makes the exit status Failure.
 */
#include "cli/info_command.h"

#include "cli/argument_cursor.h"
#include "cli/console.h"
#include "cli/package_load.h"
#include "cli/package_opener.h"
#include "cli/stop_signals.h"
#include "packages/table_store.h"

#include <QRegularExpression>

namespace rowcrate
{

namespace
{

// Command name handed to Console for usage and help output.
const QString kCommand = QStringLiteral("info");

/// What is listed of a data set; its table is not kept.
struct DataSetSummary {
    // 0-based position in the package; describe prints it as position + 1.
    int position = 0;
    QString tableName;
    // Non-empty when the data set could not be read; describe then shows the rows as unreadable
    // and lists no columns.
    QString errorText;
    qsizetype rows = 0;
    std::vector<FieldDef> fields;
    QString notes;
    // Decides whether sql is printed; without it the SQL line shows (none) even if sql holds text.
    bool hasSql = false;
    QString sql;
};

/// text as indented lines, or " (none)" when empty.
QString block(const QString &text, const QString &indent)
{
    if (text.isEmpty())
        return QStringLiteral(" (none)\n");
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // Splits on CR LF, CR or LF alike and drops one trailing empty piece. Example: "a\nb\n" with a
    // two-space indent gives "\n  a\n  b\n", so the block starts on the line after its label.
    QStringList lines = text.split(lineEnd);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QString out = QStringLiteral("\n");
    for (const QString &line : lines)
        out += indent + line + QLatin1Char('\n');
    return out;
}

QString typeText(const FieldDef &f)
{
    const QString name = fieldTypeName(f.type);
    // The size is shown only for text types with a positive size; a text field of size 40 gets
    // "(40)" after its type name, and other fields show the name alone.
    return f.size > 0 && isTextType(f.type) ? QStringLiteral("%1(%2)").arg(name).arg(f.size) : name;
}

int cellNoteCount(const PackageReader::Extras &extras, int position)
{
    // Counts rows of the package's cell-notes table whose resultsetid equals the 0-based position.
    // Rows holding NULL there are skipped, and a table without that column gives 0.
    const int col = extras.notes.fieldIndex(u"resultsetid");
    if (col < 0)
        return 0;
    int count = 0;
    for (qsizetype r = 0; r < extras.notes.rowCount(); ++r)
        count += !extras.notes.isNull(r, col) && extras.notes.intValue(r, col) == position;
    return count;
}

QString describe(const DataSetSummary &d, const PackageReader::Extras &extras)
{
    // Data set numbers are shown 1-based, matching the numbering export's help gives for
    // --dataset.
    QString out = QStringLiteral("\nData set %1 (table %2)\n").arg(d.position + 1).arg(d.tableName);
    if (!d.errorText.isEmpty()) {
        out += QStringLiteral("  Rows: unreadable (%1)\n").arg(d.errorText);
    } else {
        out += QStringLiteral("  Rows: %1\n").arg(d.rows);
        out += QStringLiteral("  Columns:\n");
        // The field index is printed 0-based, unlike the data set number above it.
        for (size_t i = 0; i < d.fields.size(); ++i) {
            const FieldDef &f = d.fields[i];
            out += QStringLiteral("    %1  %2  %3\n").arg(i).arg(f.name, typeText(f));
        }
    }
    // Printed even for an unreadable data set, because the count comes from the package's extras,
    // not from its table.
    out += QStringLiteral("  Cell notes: %1\n").arg(cellNoteCount(extras, d.position));
    out += QStringLiteral("  Notes:") + block(d.notes, QStringLiteral("    "));
    out += QStringLiteral("  SQL:") + block(d.hasSql ? d.sql : QString(), QStringLiteral("    "));
    return out;
}

} // namespace

QString InfoCommand::help()
{
    return QStringLiteral(
        "Usage: rowcrate info PKG.rcb [--password-file FILE]\n"
        "Reads every data set of the package and lists, for each, its table name, row\n"
        "count, columns (field index, name, type), cell-note count, notes and SQL, then\n"
        "the package comments.\n"
        "\n"
        "Options:\n"
        "  --password-file FILE   the password of a protected package is the first line\n"
        "                         of FILE; without it the password is asked for on the\n"
        "                         terminal\n"
        "  -h, --help             show this help\n"
        "A data set that cannot be read is listed as unreadable and reported on standard\n"
        "error; the rest is still listed and the exit status is 1.\n");
}

int InfoCommand::run(const QStringList &arguments)
{
    ArgumentCursor args(arguments);
    QStringList positional;
    QString passwordFile;
    bool wantsHelp = false;
    // Consumes --password-file and help itself and leaves the remaining arguments in positional.
    const QString usage = args.walkWithPasswordFile(positional, wantsHelp, passwordFile);
    if (const auto status = Console::stopAfterParse(kCommand, usage, wantsHelp, help()))
        return *status;
    if (positional.size() != 1)
        return Console::usageError(kCommand, positional.isEmpty()
                                                 ? QStringLiteral("the package file is missing")
                                                 : QStringLiteral("one package file only"));
    const QString path = positional.first();

    // Opening also settles the password, which is asked for on the terminal when no file is given.
    const PackageOpener::Result opened = PackageOpener::open(path, passwordFile);
    if (!opened.ok) {
        Console::error(path + QStringLiteral(": ") + opened.errorText);
        return Console::Failure;
    }
    QString storeError;
    // PackageLoad requires a store even though info keeps no tables.
    const auto store = TableStore::create(&storeError);
    if (!store) {
        Console::error(storeError);
        return Console::Failure;
    }

    std::vector<DataSetSummary> dataSets;
    // The handler copies only what describe prints: the row count and field list instead of the
    // table itself.
    const PackageLoad::Result loaded = PackageLoad::run(
        *opened.archive, *store, PackageLoad::Tables::Read, [&](PackageLoad::Item &item) {
            const PackageDataSet &ds = item.dataSet;
            dataSets.push_back({ds.position, ds.tableName, item.errorText, ds.table.rowCount(),
                                ds.table.fields(), ds.notes, ds.hasSql, ds.sql});
        });

    // On a stop nothing is printed, not even the data sets already read.
    if (StopSignals::stopRequested())
        return Console::interrupted();

    QString out = QStringLiteral("Package: %1\nProtected: %2\nData sets: %3\n")
                      .arg(path, opened.isProtected ? QStringLiteral("yes") : QStringLiteral("no"))
                      .arg(loaded.extras.dataSetCount);
    for (const DataSetSummary &d : dataSets)
        out += describe(d, loaded.extras);
    // Comments are listed only when the package read ended without error, because they are read
    // after the data sets.
    if (loaded.read.ok())
        out += QStringLiteral("\nComments:") +
               block(loaded.extras.hasComments ? loaded.extras.comments : QString(),
                     QStringLiteral("  "));
    Console::print(out);

    // Failures go to standard error after the full listing, so the listing on standard output
    // stays whole.
    for (const DataSetSummary &d : dataSets) {
        if (!d.errorText.isEmpty())
            Console::error(QStringLiteral("%1: data set %2 (%3) could not be read: %4")
                               .arg(path)
                               .arg(d.position + 1)
                               .arg(d.tableName, d.errorText));
    }
    if (!loaded.read.ok())
        Console::error(QStringLiteral("%1: %2").arg(path, loaded.read.errorText));
    // loaded.ok() also counts failed data sets, so a single unreadable data set gives status 1
    // even though the rest are listed.
    return loaded.ok() ? Console::Success : Console::Failure;
}

} // namespace rowcrate

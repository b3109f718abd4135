/*
 * Implements the create subcommand. parse() turns the arguments into CreateOptions and checks
 * them, readPassword() gets an optional password from a file or the terminal, and prepareQueries()
 * opens the database and prepares one StreamedQuery per --query. run() then assembles the data set
 * inputs and hands them to PackageWriter with a TableStore. After writing, outcomes are reported
 * in a fixed order: interruption, a query's own error, the writer's failure, then data sets the
 * writer logged as not stored.
 */
#include "cli/create_command.h"

#include "cli/argument_cursor.h"
#include "cli/console.h"
#include "cli/password_source.h"
#include "cli/source_database.h"
#include "cli/streamed_query.h"
#include "cli/stop_signals.h"
#include "packages/package_tables.h"
#include "packages/package_writer.h"
#include "packages/table_store.h"

#include <QDateTime>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace rowcrate
{

namespace
{

const QString kCommand = QStringLiteral("create");

// Holds one --cell-note as typed: row is the 1-based row identifier and column the 1-based result
// column. Both are checked against the actual result only once the query has run.
struct CellNoteSpec {
    qint64 row = 0;
    int column = 0;
    QString text;
};

// Holds one --query with the options that followed it. notes stays empty until a --notes is given,
// which is how a second --notes is detected.
struct QuerySpec {
    QString sql;
    std::optional<QString> notes;
    std::vector<CellNoteSpec> cellNotes;
};

struct CreateOptions {
    QString output;
    QString database;
    std::vector<QuerySpec> queries;
    std::optional<QString> comments;
    QString passwordFile;
    bool askPassword = false;
    std::optional<ZipEncryption> encryption;
    // Compression level 1 to 3; it stays 2 unless --level is given.
    int level = 2;
    bool verbose = false;
    bool help = false;
};

/// Parses the arguments; an empty text on success, else the usage error.
QString parse(const QStringList &arguments, CreateOptions &o)
{
    ArgumentCursor args(arguments);
    QStringList positional;
    const QString error =
        args.walk(positional, o.help, [&](const QString &option) -> std::optional<QString> {
            QString value;
            if (option == QLatin1String("--sqlite")) {
                if (!args.value(o.database))
                    return args.errorText();
            } else if (option == QLatin1String("--query")) {
                if (!args.value(value))
                    return args.errorText();
                // Each --query opens a new entry. Any --notes and --cell-note that follow attach
                // to the last entry, so their position on the line decides which query they belong
                // to.
                o.queries.push_back({value, std::nullopt, {}});
            } else if (option == QLatin1String("--notes")) {
                if (!args.value(value))
                    return args.errorText();
                if (o.queries.empty())
                    return QStringLiteral("--notes must follow the --query it belongs to");
                if (o.queries.back().notes)
                    return QStringLiteral("--notes given twice for query %1").arg(o.queries.size());
                o.queries.back().notes = value;
            } else if (option == QLatin1String("--cell-note")) {
                QStringList v;
                if (!args.values(3, v))
                    return args.errorText();
                if (o.queries.empty())
                    return QStringLiteral("--cell-note must follow the --query it belongs to");
                bool rowOk = false;
                bool colOk = false;
                // All three values are taken before any is checked. For example, --cell-note 0 2 x
                // fails on the row and --cell-note 3 -1 x fails on the column.
                const qint64 row = v[0].toLongLong(&rowOk);
                const int col = v[1].toInt(&colOk);
                if (!rowOk || row < 1)
                    return QStringLiteral(
                               "--cell-note: the row identifier must be 1 or more, not '%1'")
                        .arg(v[0]);
                if (!colOk || col < 1)
                    return QStringLiteral("--cell-note: the column must be 1 or more, not '%1'")
                        .arg(v[1]);
                if (v[2].trimmed().isEmpty())
                    return QStringLiteral("--cell-note: the note text is blank");
                o.queries.back().cellNotes.push_back({row, col, v[2]});
            } else if (option == QLatin1String("--comments")) {
                if (!args.value(value))
                    return args.errorText();
                if (o.comments)
                    return QStringLiteral("--comments given twice");
                o.comments = value;
            } else if (option == QLatin1String("--password-file")) {
                if (!args.value(o.passwordFile))
                    return args.errorText();
            } else if (option == QLatin1String("--encrypt")) {
                if (!args.noValue())
                    return args.errorText();
                o.askPassword = true;
            } else if (option == QLatin1String("--encryption")) {
                if (!args.value(value))
                    return args.errorText();
                if (value == QLatin1String("zip20"))
                    o.encryption = ZipEncryption::Compatible;
                else if (value == QLatin1String("aes256"))
                    o.encryption = ZipEncryption::Aes256;
                else
                    return QStringLiteral("--encryption must be zip20 or aes256, not '%1'")
                        .arg(value);
            } else if (option == QLatin1String("--level")) {
                if (!args.value(value))
                    return args.errorText();
                // Only the exact texts 1, 2 and 3 pass, so 02 or 2.0 is refused before toInt()
                // runs.
                if (value != QLatin1String("1") && value != QLatin1String("2") &&
                    value != QLatin1String("3"))
                    return QStringLiteral("--level must be 1, 2 or 3, not '%1'").arg(value);
                o.level = value.toInt();
            } else if (option == QLatin1String("--verbose") || option == QLatin1String("-v")) {
                if (!args.noValue())
                    return args.errorText();
                o.verbose = true;
            } else {
                return std::nullopt;
            }
            return QString();
        });
    // After a walk error, or once --help was seen, the later checks are skipped, so --help alone
    // prints help even without the required options.
    if (!error.isEmpty() || o.help)
        return error;
    if (positional.size() != 1)
        return positional.isEmpty() ? QStringLiteral("the output file is missing")
                                    : QStringLiteral("one output file only, not '%1'")
                                          .arg(positional.join(QLatin1Char(' ')));
    o.output = positional.first();
    if (o.database.isEmpty())
        return QStringLiteral("--sqlite DB is missing");
    if (o.queries.empty())
        return QStringLiteral("at least one --query is needed");
    if (!o.passwordFile.isEmpty() && o.askPassword)
        return QStringLiteral("--password-file and --encrypt exclude each other");
    // An encryption choice without a password source is refused rather than silently ignored.
    if (o.encryption && o.passwordFile.isEmpty() && !o.askPassword)
        return QStringLiteral("--encryption needs --password-file or --encrypt");
    // Two notes on the same cell of one query are refused. For example, two "--cell-note 3 2"
    // after query 1 give "query 1 has two cell notes on row 3, column 2". The set is rebuilt per
    // query, so the same cell in different queries is allowed.
    for (size_t q = 0; q < o.queries.size(); ++q) {
        std::set<std::pair<qint64, int>> cells;
        for (const CellNoteSpec &n : o.queries[q].cellNotes) {
            if (!cells.insert({n.row, n.column}).second)
                return QStringLiteral("query %1 has two cell notes on row %2, column %3")
                    .arg(q + 1)
                    .arg(n.row)
                    .arg(n.column);
        }
    }
    return {};
}

/// A note as the viewer's editor stores it: lines each ended by CR LF.
QString editorNoteText(const QString &text)
{
    // Normalizes every line end to LF, adds one at the end if missing, then turns them all into CR
    // LF, so "a\rb" becomes "a\r\nb\r\n". CR LF is folded first so that it does not turn into two
    // line ends.
    QString note = text;
    note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    note.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!note.endsWith(QLatin1Char('\n')))
        note += QLatin1Char('\n');
    note.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return note;
}

bool readPassword(const CreateOptions &o, QByteArray &password)
{
    QString error;
    // A password file takes precedence; parse() already refuses it together with --encrypt.
    if (!o.passwordFile.isEmpty()) {
        if (PasswordSource::readFile(o.passwordFile, password, &error))
            return true;
        Console::error(error);
        return false;
    }
    // Without either option this succeeds and leaves password empty.
    if (!o.askPassword)
        return true;
    QByteArray confirmed;
    // The password is typed twice and both entries must match. An empty first entry is refused
    // even when the confirmation is also empty.
    if (!PasswordSource::askTerminal(QStringLiteral("Password: "), password, &error) ||
        !PasswordSource::askTerminal(QStringLiteral("Confirm password: "), confirmed, &error)) {
        Console::error(error);
        return false;
    }
    if (password.isEmpty() || password != confirmed) {
        Console::error(password.isEmpty() ? QStringLiteral("the password is empty")
                                          : QStringLiteral("the passwords differ"));
        return false;
    }
    return true;
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // Both paths must exist, so an output file that does not exist yet never matches. Canonical
    // paths compare equal through links and relative names.
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

/// The rows and columns a query's cell notes name must exist; an error text when one does not.
QString checkCellNotes(const QuerySpec &spec, qint64 rows, int columns)
{
    for (const CellNoteSpec &n : spec.cellNotes) {
        // Only the upper bounds are checked, since parse() already required row and column to be
        // at least 1. With 10 rows and 4 columns, a note at row 11 or column 5 is refused.
        if (n.row > rows || n.column > columns)
            return QStringLiteral("no cell at row %1, column %2 for a note "
                                  "(rows 1 to %3, columns 1 to %4)")
                .arg(n.row)
                .arg(n.column)
                .arg(rows)
                .arg(columns);
    }
    return {};
}

/// Prepares every query, streamed into its table file while the package is written; false
/// after reporting the first that cannot run.
bool prepareQueries(const CreateOptions &o, SourceDatabase &db,
                    std::vector<std::unique_ptr<StreamedQuery>> &queries)
{
    QString error;
    if (!db.open(o.database, &error)) {
        Console::error(error);
        return false;
    }
    for (size_t q = 0; q < o.queries.size(); ++q) {
        SourceDatabase::Statement statement = db.prepareQuery(o.queries[q].sql, &error);
        if (!statement) {
            // A failure caused by a stop request is left unreported here, because run() then
            // reports the interruption instead.
            if (!StopSignals::stopRequested())
                Console::error(QStringLiteral("query %1: %2").arg(q + 1).arg(error));
            return false;
        }
        const QuerySpec &spec = o.queries[q];
        // The callback keeps a reference into o.queries. The options object is declared in run()
        // before the vector of StreamedQuery objects, so it outlives them.
        queries.push_back(std::make_unique<StreamedQuery>(
            db, std::move(statement), [&spec](qint64 rows, int columns) {
                return checkCellNotes(spec, rows, columns);
            }));
    }
    return true;
}

} // namespace

QString CreateCommand::help()
{
    return QStringLiteral(
        "Usage: rowcrate create OUT.rcb --sqlite DB --query SQL [QUERY OPTIONS]\n"
        "                       [--query SQL [QUERY OPTIONS]]... [OPTIONS]\n"
        "Runs each query over the SQLite database DB (opened read-only) and writes the\n"
        "results as the data sets 1, 2, ... of the new package OUT.rcb, each with its SQL\n"
        "text, a row identifier column SQLROWSUNIQUEIDENTIFIER numbered 1, 2, 3 ...\n"
        "in result order and a column layout (dsN.ini) with widths fitted to the\n"
        "content. An existing OUT.rcb is replaced once the package is complete.\n"
        "\n"
        "Query options (they belong to the --query before them):\n"
        "  --notes TEXT               the data set's notes\n"
        "  --cell-note ROW COL TEXT   a note on one cell: ROW is the row identifier\n"
        "                             (1 = first result row), COL the column's field\n"
        "                             index (1 = first result column; 0 is the row\n"
        "                             identifier, as 'rowcrate info' lists them)\n"
        "Options:\n"
        "  --comments TEXT            the package comments (default: none)\n"
        "  --password-file FILE       protect the package with the first line of FILE\n"
        "  --encrypt                  protect it with a password typed on the terminal\n"
        "  --encryption zip20|aes256  how a protected package is encrypted: zip20, the\n"
        "                             compatible form every ZIP tool opens (default),\n"
        "                             or aes256, strong AES-256 (the compatible form can\n"
        "                             be broken by anyone who knows part of the contents)\n"
        "  --level 1|2|3              compression: 1 fast, 2 normal (default), 3 maximum\n"
        "  -v, --verbose              write the progress log to standard error\n"
        "  -h, --help                 show this help\n"
        "Each query must be one statement that only reads. Column types follow the\n"
        "declared SQL types and the values: integers LargeInt, reals Float, text\n"
        "WideString sized to the longest value (WideMemo above 4000 characters), blobs\n"
        "Blob, DATE/DATETIME/TIME columns Date/DateTime/Time when every value is one.\n");
}

int CreateCommand::run(const QStringList &arguments)
{
    CreateOptions o;
    const QString usage = parse(arguments, o);
    if (const auto status = Console::stopAfterParse(kCommand, usage, o.help, help()))
        return *status;
    // This is checked before any password prompt or database work.
    if (sameFile(o.output, o.database)) {
        Console::error(QStringLiteral("the package %1 would replace the database it is made from")
                           .arg(o.output));
        return Console::Failure;
    }
    QByteArray password;
    if (!readPassword(o, password))
        return Console::Failure;

    // Rows go from each query straight into its table file: memory stays flat however many.
    SourceDatabase db;
    std::vector<std::unique_ptr<StreamedQuery>> queries;
    const bool prepared = prepareQueries(o, db, queries);
    // A stop during preparation wins over a preparation failure, so the command exits with the
    // interrupted status.
    if (StopSignals::stopRequested())
        return Console::interrupted();
    if (!prepared)
        return Console::Failure;

    std::vector<PackageDataSetInput> inputs;
    for (size_t q = 0; q < o.queries.size(); ++q) {
        const QuerySpec &spec = o.queries[q];
        PackageDataSetInput input;
        // queries holds one entry per --query in the same order, so index q pairs each spec with
        // its prepared query.
        input.source = queries[q].get();
        input.notes = spec.notes.value_or(QString());
        input.sql = spec.sql;
        for (const CellNoteSpec &n : spec.cellNotes) {
            const QString text = editorNoteText(n.text);
            // The length is measured after the CR LF conversion, so each line end counts as two
            // characters. This only warns; the text is passed on whole.
            if (text.size() > PackageTables::kMaxNoteLength)
                Console::message(QStringLiteral("rowcrate: warning: query %1: the note at row %2, "
                                                "column %3 is cut to %4 characters")
                                     .arg(q + 1)
                                     .arg(n.row)
                                     .arg(n.column)
                                     .arg(PackageTables::kMaxNoteLength));
            input.cellNotes.push_back({n.row, n.column, text});
        }
        inputs.push_back(std::move(input));
    }

    QString storeError;
    const auto store = TableStore::create(&storeError);
    if (!store) {
        Console::error(storeError);
        return Console::Failure;
    }
    PackageWriteOptions options;
    options.outputPath = o.output;
    options.password = password;
    // Without --encryption the Compatible form is used, which the option calls zip20.
    options.encryption = o.encryption.value_or(ZipEncryption::Compatible);
    options.compression = o.level;
    options.comments = o.comments.value_or(QString());
    // The writer can poll this to stop early.
    options.stopRequested = [] { return StopSignals::stopRequested(); };
    QStringList dataSetErrors;
    const auto log = [&](const QString &line) {
        // Lines starting with "  error: " are collected whether or not --verbose is set. mid(9)
        // drops that nine-character prefix, so "  error: disk full" is kept as "disk full".
        if (line.startsWith(QLatin1String("  error: ")))
            dataSetErrors.push_back(line.mid(9));
        // With --verbose, each log line is echoed to standard error after the local time to the
        // millisecond.
        if (o.verbose)
            Console::message(
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                QStringLiteral(": ") + line);
    };
    const PackageWriter::Result written = PackageWriter().write(inputs, options, *store, log);
    // A stop before the package was complete left the old file as it was; a complete package
    // stays, as removing it would lose the file it replaced.
    if (StopSignals::stopRequested())
        return Console::interrupted();
    // A query's own error is reported in preference to the writer's result, and reporting stops at
    // the first query that has one.
    for (size_t q = 0; q < queries.size(); ++q) {
        const QString refused = queries[q]->queryError();
        if (refused.isEmpty())
            continue;
        Console::error(QStringLiteral("query %1: %2").arg(q + 1).arg(refused));
        return Console::Failure;
    }
    if (!written.success) {
        Console::error(QStringLiteral("cannot write %1: %2").arg(o.output, written.errorText));
        return Console::Failure;
    }
    // Data sets the writer logged as failed make the command fail even when the writer itself
    // reported success.
    if (!dataSetErrors.isEmpty()) {
        for (const QString &e : dataSetErrors)
            Console::error(
                QStringLiteral("%1: a data set could not be stored: %2").arg(o.output, e));
        return Console::Failure;
    }
    return Console::Success;
}

} // namespace rowcrate

/*
 * Implements the export command. parse turns the arguments into ExportOptions, checks that the
 * required options are present and that format-specific options match the chosen format. run then
 * refuses an output path that would replace the package, loads only the requested data set through
 * DataSetLoader, gathers its notes when asked, and hands the table to DataSetExporter. A stop
 * request is polled through the exporter's progress callback and checked again afterwards; any
 * stop ends with the interrupted status rather than an error.
 */
#include "cli/export_command.h"

#include "cli/argument_cursor.h"
#include "cli/console.h"
#include "cli/data_set_loader.h"
#include "cli/stop_signals.h"
#include "core/export_notes.h"
#include "output/data_set_exporter.h"
#include "query/cell_notes.h"
#include "query/cell_notes_export.h"

#include <optional>

namespace rowcrate
{

namespace
{

// Command name handed to Console, so usage errors and help output are attributed to export.
const QString kCommand = QStringLiteral("export");

// Holds the parsed arguments. Values go straight into ExportSettings where possible; the has*
// flags only record which format-specific options appeared, so parse can reject them for other
// formats.
struct ExportOptions {
    QString package;
    // 0 means --dataset was not given; parse rejects any given value below 1, so 0 never comes
    // from the command line.
    int dataSet = 0;
    // Stays empty until --format names a known format; it is copied into settings.format only
    // after the required options are known to be present.
    std::optional<ExportFormat> format;
    ExportSettings settings;
    bool hasTemplate = false;
    // Kept apart from settings.delimiter because the txt-only check depends on whether the option
    // appeared, not on its value.
    bool hasDelimiter = false;
    QString passwordFile;
    bool verbose = false;
    bool help = false;
};

// Maps a --format value by exact, case-sensitive comparison with the five names; "XLS" or "text"
// give nullopt, which parse reports as an unknown format.
std::optional<ExportFormat> formatNamed(const QString &name)
{
    static const std::pair<const char *, ExportFormat> kFormats[] = {
        {"xls", ExportFormat::Xls},  {"xlsx", ExportFormat::Xlsx}, {"html", ExportFormat::Html},
        {"txt", ExportFormat::Text}, {"xml", ExportFormat::Xml},
    };
    for (const auto &[text, format] : kFormats) {
        if (name == QLatin1String(text))
            return format;
    }
    return std::nullopt;
}

/// Parses the arguments; an empty text on success, else the usage error.
QString parse(const QStringList &arguments, ExportOptions &o)
{
    ArgumentCursor args(arguments);
    QStringList positional;
    // The lambda handles one option at a time. An empty text means the option (and its value) was
    // taken, a non-empty text becomes the usage error, and nullopt hands the option back to walk.
    const QString error =
        args.walk(positional, o.help, [&](const QString &option) -> std::optional<QString> {
            QString value;
            if (option == QLatin1String("--dataset")) {
                if (!args.value(value))
                    return args.errorText();
                bool ok = false;
                // toInt fails on text such as "two" or "1.5". Example: "--dataset 3" gives 3,
                // while "0" or "-1" fail the check for 1 or more.
                o.dataSet = value.toInt(&ok);
                if (!ok || o.dataSet < 1)
                    return QStringLiteral(
                               "--dataset must be a data set number, 1 or more, not '%1'")
                        .arg(value);
            } else if (option == QLatin1String("--format")) {
                if (!args.value(value))
                    return args.errorText();
                o.format = formatNamed(value);
                if (!o.format)
                    return QStringLiteral("unknown format '%1'; use xls, xlsx, html, txt or xml")
                        .arg(value);
            } else if (option == QLatin1String("--out")) {
                if (!args.value(o.settings.fileName))
                    return args.errorText();
            } else if (option == QLatin1String("--template")) {
                if (!args.value(o.settings.templateFileName))
                    return args.errorText();
                o.hasTemplate = true;
            } else if (option == QLatin1String("--delimiter")) {
                if (!args.value(o.settings.delimiter))
                    return args.errorText();
                o.hasDelimiter = true;
            } else if (option == QLatin1String("--fixed-width")) {
                // Flags take no value; noValue fails otherwise and the cursor's error text is
                // returned.
                if (!args.noValue())
                    return args.errorText();
                o.settings.fixedWidth = true;
            } else if (option == QLatin1String("--notes")) {
                if (!args.noValue())
                    return args.errorText();
                o.settings.includeNotes = true;
            } else if (option == QLatin1String("--password-file")) {
                if (!args.value(o.passwordFile))
                    return args.errorText();
            } else if (option == QLatin1String("--verbose") || option == QLatin1String("-v")) {
                if (!args.noValue())
                    return args.errorText();
                o.verbose = true;
            } else {
                // Not one of export's options; nullopt leaves it to walk.
                return std::nullopt;
            }
            return QString();
        });
    // With --help and no error, parse returns empty before any required-option check, so run shows
    // help instead of complaining about a missing --out.
    if (!error.isEmpty() || o.help)
        return error;
    // Exactly one positional argument is allowed, and it is the package path.
    if (positional.isEmpty())
        return QStringLiteral("the package file is missing");
    if (positional.size() > 1)
        return QStringLiteral("one package file only");
    o.package = positional.first();
    // Missing options are reported one at a time in this order. For example, "export p.rcb" alone
    // reports the missing --dataset first.
    if (o.dataSet == 0)
        return QStringLiteral("--dataset N is missing");
    if (!o.format)
        return QStringLiteral("--format is missing");
    if (o.settings.fileName.isEmpty())
        return QStringLiteral("--out FILE is missing");
    o.settings.format = *o.format;
    // The option checks compare against settings.format, so it must be assigned before them.
    if (o.hasTemplate && o.settings.format != ExportFormat::Html)
        return QStringLiteral("--template is for --format html only");
    // A txt-only option given with another format is an error even when it carries the default,
    // for example --delimiter tab with --format xml.
    if ((o.hasDelimiter || o.settings.fixedWidth) && o.settings.format != ExportFormat::Text)
        return QStringLiteral("--delimiter and --fixed-width are for --format txt only");
    return {};
}

/// The data set's notes and its cell notes as the package stores them; false with the reason
/// when the cell notes cannot be read.
bool readNotes(const PackageDataSet &dataSet, const MemoryTable &cellNotes, ExportNotes &notes,
               QString *error)
{
    CellNotes cells;
    // A cell-notes table with no fields is not loaded. cells then stays empty, and collect still
    // gathers the data set's own notes.
    if (cellNotes.fieldCount() > 0 && !cells.loadPackageNotes(cellNotes, error))
        return false;
    // collect receives all loaded cell notes together with this data set's position and its notes
    // text.
    notes = CellNotesExport::collect(cells, dataSet.position, dataSet.notes);
    return true;
}

} // namespace

QString ExportCommand::help()
{
    return QStringLiteral(
        "Usage: rowcrate export PKG.rcb --dataset N --format FORMAT --out FILE [OPTIONS]\n"
        "Reads data set N (1 = the first) of the package and writes its rows to FILE.\n"
        "The row identifier column SQLROWSUNIQUEIDENTIFIER is not written.\n"
        "\n"
        "Formats:\n"
        "  xls    BIFF8 workbook (MS-XLS)\n"
        "  xlsx   Office Open XML workbook\n"
        "  html   an HTML page, from the built-in template or --template\n"
        "  txt    UTF-16LE text with a byte order mark, one line per row after a\n"
        "         line of column names, CR LF line ends\n"
        "  xml    UTF-16LE XML: the column list, then one ROW element per row\n"
        "\n"
        "Options:\n"
        "  --template FILE        html: the page template (a missing file selects the\n"
        "                         built-in page)\n"
        "  --delimiter D          txt: 'tab' (default) or the character between fields\n"
        "  --fixed-width          txt: pad every field to its column's widest value\n"
        "  --notes                write the notes too: cell notes as cell comments (xls,\n"
        "                         xlsx), title attributes and a list (html), attributes\n"
        "                         (xml) or a last column \"notes\" (txt); the data set's\n"
        "                         notes on a sheet \"Notes\", before the table or in a\n"
        "                         COMMENT element\n"
        "  --password-file FILE   the password of a protected package is the first line\n"
        "                         of FILE; without it the password is asked for on the\n"
        "                         terminal\n"
        "  -v, --verbose          report the finished export on standard error\n"
        "  -h, --help             show this help\n"
        "An existing FILE is replaced. A failed export prints the reason; the exit\n"
        "status is then 1.\n");
}

int ExportCommand::run(const QStringList &arguments)
{
    ExportOptions o;
    const QString usage = parse(arguments, o);
    // Returns early with a status when parsing produced a usage error or help was asked for;
    // otherwise the export goes on.
    if (const auto status = Console::stopAfterParse(kCommand, usage, o.help, help()))
        return *status;
    // Checked before anything is loaded, so a --out naming the package itself is refused before
    // any read or write.
    if (DataSetLoader::wouldReplace(o.package, o.settings.fileName)) {
        Console::error(QStringLiteral("%1: the export would replace the package itself")
                           .arg(o.settings.fileName));
        return Console::Failure;
    }

    DataSetLoader::Loaded loaded;
    // Only the requested number is passed. The loader reports its own errors, so its non-Success
    // status is returned unchanged.
    const int status = DataSetLoader::load(o.package, o.passwordFile, {o.dataSet}, loaded);
    if (status != Console::Success)
        return status;
    // Looked up by the same number that was requested from the loader.
    const auto read = loaded.dataSets.find(o.dataSet);
    if (read == loaded.dataSets.end())
        return Console::Failure; // reported by the loader
    // A reference into loaded, which lives until run returns and so outlives the export.
    const MemoryTable &table = read->second.table;
    // Left empty without --notes, but its address is still passed to the exporter.
    ExportNotes notes;
    QString notesError;
    if (o.settings.includeNotes && !readNotes(read->second, loaded.cellNotes, notes, &notesError)) {
        Console::error(
            QStringLiteral("%1: the cell notes cannot be read: %2").arg(o.package, notesError));
        return Console::Failure;
    }

    // The progress lambda ignores both counts and returns false once a stop is requested, which
    // asks the exporter to cancel.
    const ExportOutcome outcome = DataSetExporter().exportDataSet(
        table, o.settings, [](std::int64_t, std::int64_t) { return !StopSignals::stopRequested(); },
        &notes);
    // A stop seen after a completed export also ends with the interrupted status.
    const bool canceled = outcome.status == ExportOutcome::Status::Canceled;
    // A stopped export left FILE as it was; a complete one stays, as removing it would lose
    // the file it replaced.
    if (canceled || StopSignals::stopRequested())
        return Console::interrupted();
    if (!outcome.ok()) {
        // The engine's error text is prefixed with the output file name.
        Console::error(QStringLiteral("%1: %2").arg(o.settings.fileName, outcome.errorText));
        return Console::Failure;
    }
    // The summary is printed only for a successful export.
    if (o.verbose)
        Console::message(outcome.userMessage());
    return Console::Success;
}

} // namespace rowcrate

/*
 * Tests the rowcrate command-line tool's export and sqlite commands, checking each result with
 * outside readers: Python's html.parser, csv module and workbook readers, xmllint and the sqlite3
 * shell. Each test gets a fresh temporary folder. SetUp builds a SQLite database there from kItems
 * and runs create to make p.rcb, which holds two data sets: the items rows in rowid order, then a
 * one-row count. Every test reads data set 1 or 2 of that package, so each relies on SetUp having
 * run. exportAs runs one export and insists on a silent success. Tests whose outside tool is
 * missing skip instead of failing.
 */
#include "packages/package_writer.h"
#include "packages/table_store.h"
#include "support/cli_harness.h"
#include "support/external_tool.h"
#include "support/extreme_values.h"
#include "support/python_workbook_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

using namespace rowcrate;
using test::CliRun;
using test::ExternalTool;

namespace
{

// The rows are chosen to stress every writer. The first fills every column. The second holds a
// non-ASCII letter, double quotes and angle brackets, and has NULLs in the integer and the date
// column.
constexpr char kItems[] = R"(
CREATE TABLE items (name TEXT, qty INTEGER, price REAL, sold DATE);
INSERT INTO items VALUES ('Ann', 3, 1.5, '2024-02-03'), ('Bö "x" <y>', NULL, -0.25, NULL);
)";

/// Collects the text of every table cell and reports table tags that do not pair up.
constexpr char kHtmlCells[] = R"(
import json, sys
from html.parser import HTMLParser
class Cells(HTMLParser):
    def __init__(self):
        super().__init__()
        self.cells, self.cell, self.open, self.errors = [], None, [], []
    def handle_starttag(self, tag, attrs):
        if tag in ("table", "tr", "td", "th"):
            self.open.append(tag)
        if tag in ("td", "th"):
            self.cell = ""
    def handle_endtag(self, tag):
        if tag in ("table", "tr", "td", "th") and (not self.open or self.open.pop() != tag):
            self.errors.append("unpaired </%s>" % tag)
        if tag in ("td", "th") and self.cell is not None:
            self.cells.append(self.cell.strip())
            self.cell = None
    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
p = Cells()
p.feed(open(sys.argv[1], encoding="utf-8").read())
p.close()
json.dump({"cells": p.cells, "errors": p.errors + ["unclosed " + t for t in p.open]}, sys.stdout)
)";

// Builds the exact bytes the txt export is expected to write: the UTF-16 little-endian byte order
// mark, then each QChar as its low byte followed by its high byte. For example, 'ö' (U+00F6)
// appends F6 00.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Returns an empty array when the file cannot be opened, so a missing export shows up as a content
// mismatch in the caller's EXPECT_EQ.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// (row, column) -> [kind, value] of a sheet read by read_workbook.py.
std::map<std::pair<int, int>, QJsonArray> cellMap(const QJsonObject &sheet)
{
    // The key is (row, column) and the value is the two-element [kind, value]; a later cell with
    // the same coordinates overwrites an earlier one.
    std::map<std::pair<int, int>, QJsonArray> cells;
    for (const QJsonValue &cell : sheet["cells"].toArray()) {
        const QJsonArray c = cell.toArray();
        // Each reader cell is an array [row, column, kind, value]: elements 0 and 1 form the key,
        // and elements 2 and 3 the value.
        cells[{c[0].toInt(), c[1].toInt()}] = QJsonArray{c[2], c[3]};
    }
    return cells;
}

class CliExport : public ::testing::Test
{
  protected:
    // Owns every file a test writes and is removed with the fixture, so no test sees another
    // test's package or database.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    CliRun runCli(const QStringList &arguments) const
    {
        return test::runCli(arguments, dir.path());
    }

    /// sqlite3 shell output of the statement on the file, or a failure text.
    QString sqlite(const QString &db, const QString &sql) const
    {
        // -batch and -bail make the shell stop at the first error without prompting. -nullvalue
        // NULL prints SQL NULL as the word NULL, so the expected texts can tell it apart from an
        // empty string.
        const ExternalTool::Run run = ExternalTool::run(
            QStringLiteral("sqlite3"), {"-batch", "-bail", "-nullvalue", "NULL", db, sql});
        // A failed or unfinished run returns a message instead of output, so the EXPECT_EQ
        // comparing it shows the shell's error text.
        if (!run.finished || run.exitCode != 0)
            return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(run.err);
        return QString::fromUtf8(run.out);
    }

    void SetUp() override
    {
        ASSERT_FALSE(QStringLiteral(ROWCRATE_CLI_PATH).isEmpty());
        // The database and the package are made anew for every test. Both queries give a fixed
        // result: the first orders by rowid and the second is one aggregate row.
        test::makeDatabase(path("db.sqlite"), kItems);
        const CliRun created =
            runCli({"create", path("p.rcb"), "--sqlite", path("db.sqlite"), "--query",
                    "SELECT name, qty, price, sold FROM items ORDER BY rowid", "--query",
                    "SELECT count(*) AS n FROM items"});
        ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    }

    // Always exports data set 1 of p.rcb, with any extra options placed after the fixed ones. A
    // successful export must print nothing on either stream.
    void exportAs(const QString &format, const QString &out, const QStringList &extra = {})
    {
        const CliRun run = runCli(QStringList{"export", path("p.rcb"), "--dataset", "1", "--format",
                                              format, "--out", out} +
                                  extra);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
};

} // namespace

TEST_F(CliExport, TextIsExactUtf16WithoutTheRowIdentifier)
{
    struct Case {
        QStringList options;
        QString expected;
    };
    // By default fields are tab-separated, rows end in CRLF, NULL is an empty field and dates
    // print as M/d/yyyy, so 2024-02-03 becomes 2/3/2024. With --fixed-width each column is padded
    // to its widest text. The name column is 14 wide, the length of the quoted "Bö ""x"" <y>"; qty
    // is 3, price is 5 and sold is 8.
    const Case cases[] = {
        // A value holding a double quote is quoted, inner quotes doubled; fixed width pads to
        // the quoted text.
        {{},
         "name\tqty\tprice\tsold\r\n"
         "Ann\t3\t1.5\t2/3/2024\r\n"
         "\"Bö \"\"x\"\" <y>\"\t\t-0.25\t\r\n"},
        {{"--delimiter", ";", "--fixed-width"},
         "name          ;qty;price;sold    \r\n"
         "Ann           ;3  ;1.5  ;2/3/2024\r\n"
         "\"Bö \"\"x\"\" <y>\";   ;-0.25;        \r\n"},
    };
    for (const Case &c : cases) {
        exportAs("txt", path("out.txt"), c.options);
        // The comparison is on raw bytes, so the byte order mark, the byte order and the line
        // endings all count.
        EXPECT_EQ(readAll(path("out.txt")), utf16le(c.expected))
            << c.options.join(' ').toStdString();
    }
}

TEST_F(CliExport, WorkbooksReadBackWithIndependentReaders)
{
    // xls is read back with xlrd and xlsx with openpyxl. GTEST_SKIP returns from the whole test,
    // so without xlrd the xlsx pass does not run either.
    for (const QString format : {"xls", "xlsx"}) {
        SCOPED_TRACE(format.toStdString());
        if (test::PythonWorkbookReader::interpreterWith(format == "xls" ? "xlrd" : "openpyxl")
                .isEmpty())
            GTEST_SKIP() << "no Python reader for " << format.toStdString();
        const QString out = path("out." + format);
        exportAs(format, out);
        QString error;
        // Returns one book per path given, so at(0) is the only file passed.
        const auto books = test::PythonWorkbookReader::read(format, {out}, &error);
        ASSERT_TRUE(books.has_value()) << error.toStdString();
        const QJsonObject book = books->at(0).toObject();
        EXPECT_TRUE(book["warnings"].toArray().isEmpty());
        auto cells = cellMap(book["sheets"].toArray().at(0).toObject());
        // Blank cells for NULLs are allowed; nothing else may be there.
        std::erase_if(cells, [](const auto &cell) { return cell.second[0] == "blank"; });
        // Row 0 holds the headers. Numbers come back as doubles, and the date cell comes back as a
        // date kind carrying a serial day number rather than text.
        const std::map<std::pair<int, int>, QJsonArray> expected{
            {{0, 0}, {"text", "name"}},         {{0, 1}, {"text", "qty"}},
            {{0, 2}, {"text", "price"}},        {{0, 3}, {"text", "sold"}},
            {{1, 0}, {"text", "Ann"}},          {{1, 1}, {"number", 3.0}},
            {{1, 2}, {"number", 1.5}},          {{1, 3}, {"date", 45325.0}}, // 2024-02-03
            {{2, 0}, {"text", "Bö \"x\" <y>"}}, {{2, 2}, {"number", -0.25}},
        };
        EXPECT_EQ(cells, expected);
    }
}

TEST_F(CliExport, HtmlAndXmlParse)
{
    // The Python script lists any tag that closes out of order or stays open, so an empty error
    // list means table, tr, td and th nest properly.
    exportAs("html", path("out.html"));
    const ExternalTool::Run html =
        ExternalTool::run(QStringLiteral("python3"), {"-c", kHtmlCells, path("out.html")});
    ASSERT_TRUE(html.finished && html.exitCode == 0) << html.err.toStdString();
    const QJsonObject parsed = QJsonDocument::fromJson(html.out).object();
    EXPECT_EQ(parsed["errors"].toArray(), QJsonArray());
    QStringList cells;
    for (const QJsonValue &v : parsed["cells"].toArray())
        cells.push_back(v.toString());
    // Cells come in document order, headers first, and NULLs come back as empty cells. The quotes
    // and angle brackets must come back as plain text: had they not been escaped, the parser would
    // have read <y> as a tag and the cell text would differ.
    EXPECT_EQ(cells, QStringList({"name", "qty", "price", "sold", "Ann", "3", "1.5", "2/3/2024",
                                  "Bö \"x\" <y>", "", "-0.25", ""}));

    // The HTML expectations above have already been recorded, so a skip here drops only the XML
    // part.
    if (ExternalTool::find(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "no xmllint";
    exportAs("xml", path("out.xml"));
    const ExternalTool::Run lint =
        ExternalTool::run(QStringLiteral("xmllint"), {"--noout", path("out.xml")});
    // With --noout, xmllint prints nothing for a well-formed document and exits non-zero
    // otherwise.
    EXPECT_TRUE(lint.finished && lint.exitCode == 0) << lint.err.toStdString();
    struct Query {
        const char *xpath;
        const char *expected;
    };
    // Each row is a ROW element carrying its columns as attributes. Dates here are yyyy/MM/dd,
    // unlike the M/d/yyyy of txt and html, and the row identifier column must not appear as an
    // attribute.
    const Query queries[] = {
        {"count(//ROW)", "2"},
        {"string((//ROW)[2]/@name)", "Bö \"x\" <y>"},
        {"string((//ROW)[1]/@price)", "1.5"},
        {"string((//ROW)[1]/@sold)", "2024/02/03"},
        {"count(//@*[name()='SQLROWSUNIQUEIDENTIFIER'])", "0"},
    };
    for (const Query &q : queries) {
        const ExternalTool::Run run =
            ExternalTool::run(QStringLiteral("xmllint"), {"--xpath", q.xpath, path("out.xml")});
        // Trimming drops the newline around xmllint's printed result before the comparison.
        EXPECT_EQ(QString::fromUtf8(run.out).trimmed(), QString::fromUtf8(q.expected)) << q.xpath;
    }
}

TEST_F(CliExport, SqliteCopiesDataSetsIntoTables)
{
    if (ExternalTool::find(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "no sqlite3 shell";
    const QString db = path("out.db");
    // With no --dataset, every data set goes into a table named after it: here ds1 and ds2.
    const CliRun all = runCli({"sqlite", path("p.rcb"), "--out", db});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_TRUE(all.out.isEmpty());
    // Every log line on standard error must begin with a yyyy-MM-dd hh:mm:ss timestamp followed by
    // ": ".
    static const QRegularExpression stamped(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: "));
    const QStringList log = all.err.split('\n', Qt::SkipEmptyParts);
    for (const QString &line : log)
        EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
    // The lines are joined with newlines again, so the search can demand that the message ends the
    // line.
    EXPECT_TRUE(log.join('\n').contains(": exporting into table: ds2...\n"));

    // The columns keep the types declared in the source query's table.
    EXPECT_EQ(sqlite(db, "SELECT name, type FROM pragma_table_info('ds1')"),
              "name|TEXT\nqty|INTEGER\nprice|REAL\nsold|DATE\n");
    // NULL qty stays a real NULL (typeof null) rather than an empty string, and 3 stays an
    // integer.
    EXPECT_EQ(sqlite(db, "SELECT name, qty, typeof(qty), price, sold FROM ds1 ORDER BY rowid"),
              "Ann|3|integer|1.5|2024-02-03\nBö \"x\" <y>|NULL|null|-0.25|NULL\n");
    // count(*) arrives as an integer, not a real.
    EXPECT_EQ(sqlite(db, "SELECT n, typeof(n) FROM ds2"), "2|integer\n");

    // A table name is only ever a name.
    const QString hostile = QStringLiteral("x\"; DROP TABLE ds1; --");
    // The name holds a double quote, a semicolon and a comment marker. Pasted into SQL without
    // quoting, it would drop ds1. The listing below shows it stored as one literal table name
    // beside ds1 and ds2.
    ASSERT_EQ(runCli({"sqlite", path("p.rcb"), "--out", db, "--dataset", "2", "--table", hostile})
                  .exitCode,
              0);
    EXPECT_EQ(sqlite(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              "ds1\nds2\n" + hostile + "\n");
    // Inside a double-quoted identifier a quote is doubled, so this statement names exactly that
    // table. It holds the single count row of data set 2.
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM \"x\"\"; DROP TABLE ds1; --\""), "1\n");

    // Tables are dropped and made anew unless kept.
    const QStringList again{"sqlite", path("p.rcb"), "--out", db, "--dataset", "1"};
    // --keep-tables appends to the existing ds1: the 2 earlier rows plus 2 more make 4. Without
    // the option the table is dropped and made anew, so the count is back at 2.
    ASSERT_EQ(runCli(again + QStringList{"--keep-tables"}).exitCode, 0);
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM ds1"), "4\n");
    ASSERT_EQ(runCli(again).exitCode, 0);
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM ds1"), "2\n");

    // --overwrite starts the database afresh, so only the table written in this run is left.
    ASSERT_EQ(runCli({"sqlite", path("p.rcb"), "--out", db, "--overwrite", "--dataset", "2",
                      "--table", "only"})
                  .exitCode,
              0);
    EXPECT_EQ(sqlite(db, "SELECT name FROM sqlite_master"), "only\n");
}

TEST_F(CliExport, FailedTableIsReportedAndTheRestWritten)
{
    if (ExternalTool::find(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "no sqlite3 shell";
    const QString db = path("out.db");
    // SQLite keeps names starting with sqlite_ for itself.
    const CliRun run = runCli({"sqlite", path("p.rcb"), "--out", db, "--dataset", "1", "--table",
                               "sqlite_mine", "--dataset", "2"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(": exporting into table: sqlite_mine...\n"));
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("rowcrate: %1: 1 of 2 tables could not be written").arg(db)))
        << run.err.toStdString();
    EXPECT_EQ(sqlite(db, "SELECT n FROM ds2"), "2\n");
}

TEST_F(CliExport, BadArgumentsAndFailures)
{
    const QString pkg = path("p.rcb");
    const QString out = path("x.out");
    const QStringList exportTo{"export", pkg, "--out", out};
    struct Case {
        QStringList arguments;
        int exitCode;
        QString message;
    };
    // Exit code 2 marks arguments refused as given, and 1 a failure met while running. The
    // messages are matched as substrings, so the no/dir.txt case checks only that the error starts
    // with the path. Passing the folder itself as --out fails because a folder cannot be opened as
    // a database.
    const Case cases[] = {
        {exportTo + QStringList{"--dataset", "1", "--format", "csv"}, 2,
         "unknown format 'csv'; use xls, xlsx, html, txt or xml"},
        {exportTo + QStringList{"--dataset", "0", "--format", "txt"}, 2,
         "--dataset must be a data set number, 1 or more, not '0'"},
        {exportTo + QStringList{"--format", "txt"}, 2, "--dataset N is missing"},
        {{"export", pkg, "--dataset", "1", "--format", "txt"}, 2, "--out FILE is missing"},
        {exportTo + QStringList{"--dataset", "1", "--format", "xls", "--template", "t.html"}, 2,
         "--template is for --format html only"},
        {exportTo + QStringList{"--dataset", "3", "--format", "txt"}, 1,
         "rowcrate: " + pkg + ": there is no data set 3; the package has 2"},
        {{"export", pkg, "--dataset", "1", "--format", "txt", "--out", path("no/dir.txt")},
         1,
         "rowcrate: " + path("no/dir.txt") + ": "},
        {{"export", pkg, "--dataset", "1", "--format", "txt", "--out", pkg},
         1,
         "would replace the package itself"},
        {{"export", path("none.rcb"), "--dataset", "1", "--format", "txt", "--out", out},
         1,
         "does not exist"},
        {{"sqlite", pkg, "--table", "t", "--dataset", "1", "--out", out},
         2,
         "--table must follow the --dataset it belongs to"},
        {{"sqlite", pkg}, 2, "--out DB is missing"},
        {{"sqlite", pkg, "--out", out, "--dataset", "1", "--dataset", "5"},
         1,
         "there is no data set 5; the package has 2"},
        {{"sqlite", pkg, "--out", dir.path()}, 1, "the database could not be opened"},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(c.arguments);
        const std::string args = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << args;
        EXPECT_TRUE(run.err.contains(c.message)) << args << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args;
        // No case may leave an output file behind, not even a partial one.
        EXPECT_FALSE(QFile::exists(out)) << args;
    }
    // One case aims --out at p.rcb itself. The ZIP signature PK still at its start shows the
    // package was left whole.
    EXPECT_EQ(readAll(pkg).left(2), "PK") << "the package was overwritten";
}

namespace
{

// Rows of CSV read with Python's csv module: from standard input (UTF-8) or a UTF-16 file.
constexpr char kCsvRows[] = R"(
import csv, io, json, sys
if len(sys.argv) > 1:
    text = open(sys.argv[1], encoding="utf-16", newline="").read()
    delimiter = "\t"
else:
    text = sys.stdin.buffer.read().decode("utf-8")
    delimiter = ","
json.dump(list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter)), sys.stdout)
)";

// Runs kCsvRows with python3. With no arguments, the CSV is read from input as comma-separated
// UTF-8; with a file argument, it is read as a tab-separated UTF-16 export. If the output is not a
// JSON array, for example because python3 failed, the result is an empty list, so callers check
// the row count first.
QList<QStringList> csvRows(const QStringList &arguments, const QByteArray &input = {})
{
    const ExternalTool::Run r = ExternalTool::run(QStringLiteral("python3"),
                                                  QStringList{"-c", kCsvRows} + arguments, input);
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(r.out).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

} // namespace

// The CLI's CSV writes every value exactly: times and date-times always with milliseconds. The
// package's table files have no negative zero (SQLite REAL columns), so it comes back as 0.
TEST_F(CliExport, ExtremeValuesComeOutExactlyFromQueryAndExport)
{
    if (ExternalTool::find("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // The package is written directly through PackageWriter rather than with the CLI's create, so
    // the boundary values reach the table file untouched.
    const MemoryTable table = test::extremeTable();
    std::vector<PackageDataSetInput> inputs(1);
    inputs[0].table = &table;
    PackageWriteOptions options;
    options.outputPath = path("extremes.rcb");
    auto store = TableStore::create();
    ASSERT_TRUE(PackageWriter().write(inputs, options, *store, {}).success);

    const CliRun query = runCli({"query", options.outputPath, "SELECT * FROM ds1"});
    ASSERT_EQ(query.exitCode, 0) << query.err.toStdString();
    // query prints CSV on standard output: rows[0] is the header and rows[1] holds the values.
    QList<QStringList> rows = csvRows({}, query.outBytes);
    ASSERT_EQ(rows.size(), 2) << query.out.toStdString();
    // The column is found by its header name, so the check does not depend on the column order of
    // extremeTable.
    const int negativeZero = int(rows[0].indexOf("neg_zero"));
    ASSERT_GE(negativeZero, 0);
    EXPECT_EQ(rows[1][negativeZero], "0");
    // Once it is confirmed that 0 came back, -0 is put in its place so the whole row can be
    // checked by mismatches against the extreme values.
    rows[1][negativeZero] = "-0";
    test::DatePatterns cli = test::isoPatterns();
    cli.time.clear(); // always with milliseconds
    cli.dateTime.clear();
    EXPECT_EQ(test::mismatches(rows[1], cli), "");

    const CliRun exported = runCli({"export", options.outputPath, "--dataset", "1", "--format",
                                    "txt", "--out", path("extremes.txt")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    rows = csvRows({path("extremes.txt")});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1][negativeZero], "0");
    rows[1][negativeZero] = "-0";
    // The txt export prints dates as M/d/yyyy, and this accepts times and date-times both with and
    // without milliseconds.
    EXPECT_EQ(test::mismatches(rows[1], {"M/d/yyyy", "HH:mm:ss", "HH:mm:ss.zzz",
                                         "M/d/yyyy HH:mm:ss", "M/d/yyyy HH:mm:ss.zzz"}),
              "");
}

// --notes carries the package's cell notes and data-set notes; without it the file is as ever.
TEST_F(CliExport, NotesTravelOnlyWhenAskedFor)
{
    if (test::PythonWorkbookReader::interpreterWith(QStringLiteral("openpyxl")).isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    MemoryTable table;
    // The AutoInc identifier numbers the rows 1 for Ann and 2 for Bo, so the cell note {2, 0}
    // names Bo's row and field 0.
    table.setFields({FieldDef::of("name", FieldType::String, 10),
                     FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    for (const char *name : {"Ann", "Bo"})
        table.setText(table.appendRow(), 0, QString::fromLatin1(name));
    std::vector<PackageDataSetInput> inputs(1);
    inputs[0].table = &table;
    inputs[0].notes = QStringLiteral("about the data");
    // The note is stored with CRLF breaks and a trailing break, while the expected text below has
    // an LF break and no trailing one.
    inputs[0].cellNotes = {{2, 0, QStringLiteral("check Bo\r\nagain\r\n")}};
    PackageWriteOptions options;
    options.outputPath = path("noted.rcb");
    auto store = TableStore::create();
    ASSERT_TRUE(PackageWriter().write(inputs, options, *store, {}).success);

    auto exportNoted = [&](const QString &out, const QStringList &extra) {
        const CliRun run = runCli(QStringList{"export", options.outputPath, "--dataset", "1",
                                              "--format", "xlsx", "--out", out} +
                                  extra);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    };
    exportNoted(path("with.xlsx"), {"--notes"});
    exportNoted(path("without.xlsx"), {});
    QString error;
    // Both files are read in one run, and the books come back in the order of the paths.
    const auto books = test::PythonWorkbookReader::read(
        QStringLiteral("xlsx-notes"), {path("with.xlsx"), path("without.xlsx")}, &error);
    ASSERT_TRUE(books.has_value()) << error.toStdString();
    const QJsonObject with = books->at(0).toObject();
    // Each note is [sheet, row, column, author, text]. The note sits at row 2 because row 0 of the
    // sheet holds the headers.
    EXPECT_EQ(with["notes"].toArray(),
              (QJsonArray{QJsonArray{"Sheet1", 2, 0, "Rowcrate", "check Bo\nagain"}}));
    // With --notes a second sheet named Notes is added. Without it the workbook has only Sheet1
    // and no notes at all.
    EXPECT_EQ(with["sheets"].toArray(), (QJsonArray{"Sheet1", "Notes"}));
    const QJsonObject without = books->at(1).toObject();
    EXPECT_TRUE(without["notes"].toArray().isEmpty());
    EXPECT_EQ(without["sheets"].toArray(), (QJsonArray{"Sheet1"}));
}

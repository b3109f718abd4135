// Every value formatter against the shared table of extremes (tests/support/extreme_values.h),
// read back with outside readers where the output is a file.

#include "output/data_set_exporter.h"
#include "output/export_fixture.h"
#include "output/export_to_sqlite.h"
#include "output/report_cross_tab.h"
#include "query/selection_text.h"
#include "support/external_tool.h"
#include "support/extreme_values.h"
#include "support/python_workbook_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Prints the rows of an output file as JSON lists of strings, read with Python's own readers.
constexpr const char *kReader = R"(
import csv, json, sqlite3, sys
import xml.etree.ElementTree as ET
from html.parser import HTMLParser
mode, path = sys.argv[1], sys.argv[2]
rows = []
if mode == "csv":
    with open(path, encoding="utf-16", newline="") as f:
        rows = list(csv.reader(f, delimiter=sys.argv[3]))
elif mode == "lines":
    with open(path, encoding="utf-16", newline="") as f:
        rows = [[line] for line in f.read().split("\r\n")[:-1]]
elif mode == "html":
    class Cells(HTMLParser):
        def handle_starttag(self, tag, attrs):
            if tag == "tr": rows.append([])
            if tag == "td": self.cell = ""
        def handle_endtag(self, tag):
            if tag == "td": rows[-1].append(self.cell); self.cell = None
        def handle_data(self, data):
            if getattr(self, "cell", None) is not None: self.cell += data
    p = Cells(convert_charrefs=True)
    p.feed(open(path, encoding="utf-8").read())
    p.close()
    rows = [[c.replace("\xa0", "") for c in r] for r in rows]
elif mode == "xml":
    root = ET.parse(path).getroot()
    rows.append([f.get("attrname") for f in root.iter("FIELD")])
    rows += [list(r.attrib.values()) for r in root.iter("ROW")]
elif mode == "sqlite":
    db = sqlite3.connect(path)
    cur = db.execute("select * from " + sys.argv[3])
    rows.append([d[0] for d in cur.description])
    for r in cur:
        rows.append([("" if v is None else type(v).__name__ + ":" + (repr(v) if isinstance(v, float) else str(v))) for v in r])
json.dump(rows, sys.stdout)
)";

// Runs the embedded Python script with a mode, a path and an optional third argument, and parses
// its JSON output into one string list per row. If the run fails or does not finish, the result is
// a single row holding python's error text. The callers' row-count assertions then fail and print
// that text through rows.value(0).
QList<QStringList> readBack(const QStringList &arguments)
{
    const ExternalTool::Run r =
        ExternalTool::run("python3", QStringList{"-c", kReader} + arguments);
    if (!r.finished || r.exitCode != 0)
        return {{QStringLiteral("python3 failed: ") + QString::fromUtf8(r.err)}};
    QList<QStringList> rows;
    // Output that is not valid JSON gives a null document, whose array() is empty, so the result
    // has no rows.
    for (const QJsonValue &row : QJsonDocument::fromJson(r.out).array()) {
        QStringList cells;
        // The script writes every cell as a string except a missing XML attribute name, which is
        // JSON null; toString turns that into an empty string.
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

// This is the header every reader must give back: the extreme cases' column names, in table order.
QStringList caseColumns()
{
    QStringList names;
    for (const ExtremeCase &c : extremeCases())
        names.append(c.column);
    return names;
}

// Only the format, file name and fixed-width flag are set; every other ExportSettings field keeps
// its default.
ExportOutcome exportAs(ExportFormat format, const QString &fileName, bool fixedWidth = false)
{
    ExportSettings settings;
    settings.format = format;
    settings.fileName = fileName;
    settings.fixedWidth = fixedWidth;
    return DataSetExporter().exportDataSet(extremeTable(), settings);
}

// The text and HTML writers' dates: month/day/year without leading zeros, four-digit years.
DatePatterns textPatterns()
{
    return {"M/d/yyyy", "HH:mm:ss", "HH:mm:ss.zzz", "M/d/yyyy HH:mm:ss", "M/d/yyyy HH:mm:ss.zzz"};
}

// Counts code points, not UTF-16 units. A character outside the Basic Multilingual Plane is a
// surrogate pair, so one such character has size() 2 but counts here as 1.
qsizetype codePoints(const QString &text)
{
    return text.toUcs4().size();
}

} // namespace

TEST(ExactValues, DelimitedTextReadsBackExactlyInPythonCsv)
{
    if (ExternalTool::find("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("out.txt");
    ASSERT_TRUE(exportAs(ExportFormat::Text, file).ok());
    // The reader opens the file as UTF-16 and splits fields on the tab passed as the delimiter.
    const QList<QStringList> rows = readBack({"csv", file, "\t"});
    // Expects exactly a header row and one value row. On failure it prints the first row, which
    // carries python's error when the reader failed.
    ASSERT_EQ(rows.size(), 2) << rows.value(0).join(' ').toStdString();
    EXPECT_EQ(rows[0], caseColumns());
    EXPECT_EQ(mismatches(rows[1], textPatterns()), "");
}

// Fixed width pads to the longest text of a column counted in characters, so a column whose
// values lie outside the Basic Multilingual Plane lines up with the others.
TEST(ExactValues, FixedWidthTextPadsEveryColumnToTheSameNumberOfCharacters)
{
    if (ExternalTool::find("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("fixed.txt");
    ASSERT_TRUE(exportAs(ExportFormat::Text, file, true).ok());
    // "lines" mode splits on CRLF and drops the empty piece after the last terminator, so a header
    // line plus one value line gives two entries.
    const QList<QStringList> lines = readBack({"lines", file});
    ASSERT_EQ(lines.size(), 2);
    const QStringList header = lines[0].value(0).split(u'\t');
    const QStringList values = lines[1].value(0).split(u'\t');
    ASSERT_EQ(header.size(), values.size());
    // Each value must be padded to the same number of code points as its header, column by column.
    for (qsizetype i = 0; i < header.size(); ++i)
        EXPECT_EQ(codePoints(header[i]), codePoints(values[i])) << header[i].toStdString();
    // The padding is removed before the values are compared with the expected text.
    QStringList trimmed;
    for (const QString &v : values)
        trimmed.append(v.trimmed());
    EXPECT_EQ(mismatches(trimmed, textPatterns()), "");
}

TEST(ExactValues, HtmlCellsReadBackExactlyInPythonsParser)
{
    if (ExternalTool::find("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("out.html");
    ASSERT_TRUE(exportAs(ExportFormat::Html, file).ok());
    // Rows come from <tr> and cells from the text inside <td>. Character references are decoded
    // and non-breaking spaces removed, so a cell padded with &nbsp; reads back as its bare value.
    const QList<QStringList> rows = readBack({"html", file});
    ASSERT_EQ(rows.size(), 2) << rows.value(0).join(' ').toStdString();
    EXPECT_EQ(rows[0], caseColumns());
    EXPECT_EQ(mismatches(rows[1], textPatterns()), "");
}

TEST(ExactValues, XmlAttributesReadBackExactlyAndTheFileIsWellFormed)
{
    if (ExternalTool::find("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("out.xml");
    ASSERT_TRUE(exportAs(ExportFormat::Xml, file).ok());
    // The well-formedness check runs only where xmllint is installed. --noout parses without
    // printing, so exit code 0 means the file parsed.
    if (const QString xmllint = ExternalTool::find("xmllint"); !xmllint.isEmpty()) {
        const ExternalTool::Run lint = ExternalTool::run(xmllint, {"--noout", file});
        EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    }
    // The first row holds the FIELD elements' attrname values; each later row holds one ROW
    // element's attribute values in document order.
    const QList<QStringList> rows = readBack({"xml", file});
    ASSERT_EQ(rows.size(), 2) << rows.value(0).join(' ').toStdString();
    EXPECT_EQ(rows[0], caseColumns());
    // XML writes dates with their own patterns, and the fourth entry is left empty.
    const DatePatterns xml{"yyyy/MM/dd", "HH:mm:ss", "HH:mm:ss.zzz", {}, "yyyyMMdd'T'HH:mm:ss:zzz"};
    EXPECT_EQ(mismatches(rows[1], xml), "");
}

// SQLite keeps integers, doubles and text exactly; dates and times are ISO text with the
// milliseconds when there are some. A REAL column cannot hold negative zero (SQLite stores a
// whole-numbered REAL as an integer), so it reads back as 0.0, which compares equal to it.
TEST(ExactValues, SqliteExportKeepsEveryValueItsColumnCanHold)
{
    if (ExternalTool::find("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("out.db");
    {
        ExportToSQLite exporter;
        // openExportDatabase must succeed before exportTable is tried.
        ASSERT_TRUE(exporter.openExportDatabase(file, true, true, true));
        const MemoryTable table = extremeTable();
        ASSERT_TRUE(exporter.exportTable(table, "extremes"))
            << exporter.messages().join(' ').toStdString();
    }
    // The first row comes from the cursor's column names. Each value cell is "type:value", or
    // empty for NULL, and floats use repr.
    const QList<QStringList> rows = readBack({"sqlite", file, "extremes"});
    ASSERT_EQ(rows.size(), 2) << rows.value(0).join(' ').toStdString();
    const std::vector<ExtremeCase> &cases = extremeCases();
    QStringList exported;
    QStringList values;
    for (qsizetype i = 0; i < rows[0].size(); ++i) {
        const QString &cell = rows[1][i];
        exported.append(rows[0][i]);
        // Strips the "type:" prefix, so "int:42" becomes "42". An empty NULL cell has no colon;
        // indexOf returns -1 and mid(0) keeps the empty string.
        values.append(cell.mid(cell.indexOf(u':') + 1));
    }
    QStringList expectedColumns;
    // Time cases are expected to be missing from the exported columns; every other case must
    // appear, in order.
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].type == FieldType::Time) // no SQLite column type for times
            continue;
        expectedColumns.append(cases[i].column);
    }
    ASSERT_EQ(exported, expectedColumns);
    std::string problems;
    for (qsizetype i = 0; i < exported.size(); ++i) {
        // The search always finds a case, because the ASSERT above has already matched every
        // exported column to one.
        const auto c = std::find_if(cases.begin(), cases.end(),
                                    [&](const ExtremeCase &e) { return e.column == exported[i]; });
        QString value = values[i];
        if (c->column == "neg_zero") {
            EXPECT_EQ(value, "0.0");
            continue;
        }
        if (storageClass(c->type) == StorageClass::Float) {
            // Python's repr is the shortest text that reads back exactly.
            EXPECT_TRUE(rows[1][i].startsWith("float:")) << rows[1][i].toStdString();
        }
        // Problems are collected rather than asserted one at a time, so a single failure lists
        // every wrong column.
        if (const auto problem = mismatch(*c, value, isoPatterns()))
            problems += *problem + '\n';
    }
    EXPECT_EQ(problems, "");
}

// Grid copy and printing share the display text of a cell.
TEST(ExactValues, CopiedAndPrintedCellsShowEveryValueExactly)
{
    const MemoryTable table = extremeTable();
    std::vector<int> fields;
    // Every field except the first is copied.
    for (int c = 1; c < table.fieldCount(); ++c)
        fields.push_back(c);
    const QString copied = SelectionText::build(table, fields, {{0, 0, 0, int(fields.size()) - 1}});
    // chopped(1) drops the copied text's final character before it is split on tabs.
    EXPECT_EQ(mismatches(copied.chopped(1).split(u'\t'), isoPatterns()), "");

    // The printed text is the cross tab's row 0, read across all of its columns.
    const ReportCrossTab crossTab(table);
    QStringList printed;
    for (int c = 0; c < crossTab.columnCount(); ++c)
        printed.append(crossTab.cellText(0, c));
    EXPECT_EQ(mismatches(printed, isoPatterns()), "");
}

// Spreadsheet cells are IEEE doubles: an integer beyond 2^53 cannot be a number cell and is
// written as its exact decimal text; every other number reads back to the same bits. Dates the
// 1900 date system cannot hold are ISO text with their milliseconds.
TEST(ExactValues, SpreadsheetsHoldEveryValueExactlyOrAsItsExactText)
{
    for (const auto &[format, mode, name] : {std::tuple{ExportFormat::Xls, "xls", "out.xls"},
                                             std::tuple{ExportFormat::Xlsx, "xlsx", "out.xlsx"}}) {
        SCOPED_TRACE(mode);
        // GTEST_SKIP returns from the whole test, so if xlrd is missing the xlsx pass is skipped
        // too.
        if (PythonWorkbookReader::interpreterWith(mode == QLatin1String("xls") ? "xlrd"
                                                                               : "openpyxl")
                .isEmpty())
            GTEST_SKIP() << "the Python reader for " << mode << " is not installed";
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        const ExportOutcome outcome = exportAs(format, file);
        ASSERT_TRUE(outcome.ok()) << outcome.errorText.toStdString();
        QString error;
        const auto books = PythonWorkbookReader::read(mode, {file}, &error);
        ASSERT_TRUE(books) << error.toStdString();
        const QJsonObject book = books->at(0).toObject();
        EXPECT_TRUE(book["warnings"].toArray().isEmpty());
        // Each cell of the first sheet is an array of [row, column, kind, value].
        const QJsonArray cells = book["sheets"].toArray()[0].toObject()["cells"].toArray();
        const std::vector<ExtremeCase> &cases = extremeCases();
        std::string problems;
        for (const QJsonValue &v : cells) {
            const QJsonArray cell = v.toArray();
            const int row = cell[0].toInt();
            const int col = cell[1].toInt();
            const QString kind = cell[2].toString();
            // Row 0 holds the headers, and the column index also picks the case.
            if (row == 0) {
                EXPECT_EQ(cell[3].toString(), cases[size_t(col)].column);
                continue;
            }
            const ExtremeCase &c = cases[size_t(col)];
            const qint64 integer = c.value.toLongLong();
            // 2^53 is 9007199254740992. Above it a double cannot hold every integer; 2^53+1, for
            // example, rounds to 2^53. The comparison is strict, so 2^53 itself must still be a
            // number cell.
            const bool bigInteger = storageClass(c.type) == StorageClass::Int &&
                                    (integer > (qint64(1) << 53) || integer < -(qint64(1) << 53));
            std::optional<std::string> problem;
            // Integers too big for a double and wide strings must come back as text cells.
            if (bigInteger || c.type == FieldType::WideString) {
                problem = kind == "text"
                              ? mismatch(c, cell[3].toString(), isoPatterns())
                              : std::optional<std::string>(c.column.toStdString() + " is a " +
                                                           kind.toStdString() + " cell");
            } else if (storageClass(c.type) != StorageClass::DateTime) {
                // Qt's JSON reader makes -0.0 an integer 0, so the sign of zero is not compared.
                const double number = cell[3].toDouble() + 0.0;
                // Adding 0.0 turns -0.0 into +0.0 on both sides. memcmp then compares bit
                // patterns, so a NaN matches a NaN with the same bits, which == never would.
                const double expected =
                    (storageClass(c.type) == StorageClass::Int ? double(integer)
                                                               : c.value.toDouble()) +
                    0.0;
                if (kind != "number" || std::memcmp(&number, &expected, sizeof number) != 0)
                    problem = c.column.toStdString() + ": " + kind.toStdString() + " " +
                              QString::number(number, 'g', 17).toStdString();
            } else if (kind == "text") {
                problem = mismatch(c, cell[3].toString(), isoPatterns());
            } else {
                // A date serial: days since 1899-12-30 (the 1900 system's phantom leap day
                // lies before every date here that is a number).
                const QDateTime value = c.value.toDateTime();
                // Example: 1900-01-01 00:00 is two days after the epoch, so its serial is 2.0,
                // which is 172,800,000 ms.
                const qint64 expectedMsecs =
                    QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).msecsTo(value);
                // Converts the serial from days to milliseconds (86,400,000 per day), rounded to
                // the nearest millisecond.
                const qint64 msecs = std::llround(cell[3].toDouble() * 86400000.0);
                // A Time case is reported whenever it arrives as a number, so times pass only as
                // text cells.
                if (c.type == FieldType::Time || msecs != expectedMsecs)
                    problem = c.column.toStdString() + ": serial " +
                              QString::number(cell[3].toDouble(), 'g', 17).toStdString();
            }
            if (problem)
                problems += *problem + '\n';
        }
        // Each case gives one header cell and one value cell, so the sheet must hold 2 × the
        // number of cases.
        EXPECT_EQ(cells.size(), qsizetype(2 * cases.size()));
        EXPECT_EQ(problems, "");
    }
}

// Notes that travel with an exported data set, read back by outside readers: openpyxl and
// xlrd for the workbooks' comments, LibreOffice for both workbook formats, Python's HTML
// parser for the title attributes, ElementTree for the XML and the csv module for the text.
#include "core/export_notes.h"
#include "core/memory_table.h"
#include "output/data_set_exporter.h"
#include "support/external_tool.h"
#include "support/python_workbook_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;
using test::ExternalTool;
using test::PythonWorkbookReader;

namespace
{

// Holds a line break, markup characters, an ampersand and double quotes. Each format's escaping is
// checked by reading the text back and comparing it with this exact value.
const QString kMultiLine = QStringLiteral("first line\nsecond <b> & \"quoted\"");
// Mixes accented Latin letters, a check mark and a code point above U+FFFF. UTF-16 stores that
// last one as a surrogate pair, so a writer that splits or drops pairs changes the read-back text.
const QString kUnicode = QStringLiteral("\u00dcn\u00efc\u00f8d\u00e9 \u2713 \U0001F600");
// The data-set notes carry a line break and an ampersand; the HTML and XML tests expect them back
// unchanged.
const QString kDataSetNotes = QStringLiteral("Checked by Ann\nSecond line & more");

/// name, qty, a hidden column and the row identifier; four rows with identifiers 1..4.
MemoryTable table()
{
    MemoryTable t;
    FieldDef hidden = FieldDef::of("secret", FieldType::String, 10);
    hidden.visible = false;
    // The hidden column sits at index 2 and the row identifier comes last, so both lie among the
    // visible columns' indices rather than only at the ends.
    t.setFields({FieldDef::of("name", FieldType::String, 20),
                 FieldDef::of("qty", FieldType::Integer), hidden,
                 FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    for (int i = 0; i < 4; ++i) {
        const qsizetype r = t.appendRow();
        // Row i gets the name "row i+1" and quantity i*10: the second row is "row 2" with qty 10,
        // which the XML test expects together with the note put on row 2.
        t.setText(r, 0, QStringLiteral("row %1").arg(i + 1));
        t.setInt(r, 1, i * 10);
        // Every row has a value in the hidden column, so a leak of that column would show up in
        // any format's output.
        t.setText(r, 2, QStringLiteral("x"));
    }
    return t;
}

/// Notes on row 2 / qty, row 4 / name, and one on the hidden column that must not appear.
ExportNotes notes()
{
    ExportNotes n;
    n.setDataSetNotes(kDataSetNotes);
    // Row 2, column 1 is the qty cell of "row 2"; the HTML list reads it back as "Row 2, qty: ".
    n.addCellNote(2, 1, kMultiLine);
    n.addCellNote(4, 0, kUnicode);
    // Column 2 is the hidden "secret" column. expectedNotes and every read-back list only two
    // notes, so the exporter must leave this one out.
    n.addCellNote(3, 2, QStringLiteral("on a hidden column"));
    return n;
}

// A file that cannot be opened reads as an empty array.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the script with python3 -c, so the extra arguments arrive as sys.argv[1] onward. The script
// must print a JSON object whose "result" member is returned. If the output is not valid JSON, the
// empty object yields an undefined value, so later comparisons fail after the exit-code check
// above has already reported stderr.
QJsonValue runPython(const char *script, const QStringList &arguments)
{
    const ExternalTool::Run run =
        ExternalTool::run(QStringLiteral("python3"),
                          QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    EXPECT_TRUE(run.finished && run.exitCode == 0) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out).object().value(QStringLiteral("result"));
}

// gtest builds a fresh fixture for each test, so each test gets its own temporary folder, table
// and notes.
class ExportNotesTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    MemoryTable data = table();
    ExportNotes cellNotes = notes();

    // Passes the notes separately from the includeNotes switch, so a test can hand over notes
    // while the option is off. Returns the full path even when the export fails; that failure is
    // recorded by the expectation.
    QString exportAs(ExportFormat format, const QString &name, bool withNotes,
                     const ExportNotes *given)
    {
        ExportSettings s;
        s.format = format;
        s.fileName = dir.filePath(name);
        s.includeNotes = withNotes;
        // The empty braces stand for "no progress callback".
        const ExportOutcome outcome = DataSetExporter().exportDataSet(data, s, {}, given);
        EXPECT_TRUE(outcome.ok()) << outcome.errorText.toStdString();
        return s.fileName;
    }

    // Reads one workbook through the Python reader in the given mode. Sheet names are appended to
    // *sheets, and the notes come back as [sheet, row, column, author, text] arrays. The reader
    // must report no warnings.
    QJsonArray workbookNotes(const QString &mode, const QString &file, QStringList *sheets)
    {
        QString error;
        const auto books = PythonWorkbookReader::read(mode, {file}, &error);
        EXPECT_TRUE(books.has_value()) << error.toStdString();
        // Without a result there is no book to index, so return an empty list; the comparison
        // against expectedNotes then fails.
        if (!books)
            return {};
        const QJsonObject book = books->at(0).toObject();
        EXPECT_TRUE(book["warnings"].toArray().isEmpty())
            << QJsonDocument(book["warnings"].toArray()).toJson().toStdString();
        for (const QJsonValue &s : book["sheets"].toArray())
            sheets->append(s.toString());
        return book["notes"].toArray();
    }
};

/// [sheet, row, column, author, text] of the two notes the fixture exports.
QJsonArray expectedNotes()
{
    // The rows and columns are those given to addCellNote, and both notes carry the author
    // "Rowcrate". The hidden-column note is absent.
    return {QJsonArray{"Sheet1", 2, 1, "Rowcrate", kMultiLine},
            QJsonArray{"Sheet1", 4, 0, "Rowcrate", kUnicode}};
}

} // namespace

// Each format is exported three ways: without notes, with notes but the option off, and with both.
TEST_F(ExportNotesTest, WithoutTheOptionEveryFileStaysByteForByte)
{
    for (const auto &[format, name] :
         {std::pair{ExportFormat::Xls, "a.xls"}, std::pair{ExportFormat::Html, "a.html"},
          std::pair{ExportFormat::Xml, "a.xml"}, std::pair{ExportFormat::Text, "a.txt"}}) {
        const QString plain = exportAs(format, QStringLiteral("plain-") + name, false, nullptr);
        const QString given = exportAs(format, QStringLiteral("given-") + name, false, &cellNotes);
        const QString noted = exportAs(format, QStringLiteral("noted-") + name, true, &cellNotes);
        // Notes passed while the option is off must not change a single byte.
        EXPECT_EQ(readFile(plain), readFile(given)) << name;
        // With the option on the file must differ, which shows the notes are written at all.
        EXPECT_NE(readFile(plain), readFile(noted)) << name;
    }
}

TEST_F(ExportNotesTest, WorkbookCommentsReadBackWithOpenpyxlAndXlrd)
{
    for (const auto &[format, mode] :
         {std::pair{ExportFormat::Xlsx, "xlsx-notes"}, std::pair{ExportFormat::Xls, "xls-notes"}}) {
        // GTEST_SKIP returns from the whole test. A missing openpyxl therefore skips the .xls pass
        // too, and a missing xlrd leaves only the .xlsx pass run.
        if (PythonWorkbookReader::interpreterWith(format == ExportFormat::Xlsx ? "openpyxl"
                                                                               : "xlrd")
                .isEmpty())
            GTEST_SKIP() << "no Python reader for " << mode;
        const QString file = exportAs(
            format, format == ExportFormat::Xlsx ? "notes.xlsx" : "notes.xls", true, &cellNotes);
        QStringList sheets;
        EXPECT_EQ(workbookNotes(QString::fromLatin1(mode), file, &sheets), expectedNotes()) << mode;
        // A notes export adds a second sheet, "Notes", after the data sheet.
        EXPECT_EQ(sheets, (QStringList{"Sheet1", "Notes"})) << mode;
    }
}

// LibreOffice imports both workbooks, comments included, and saves them as .xlsx for openpyxl.
TEST_F(ExportNotesTest, LibreOfficeShowsTheComments)
{
    const QString soffice = ExternalTool::find(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    if (PythonWorkbookReader::interpreterWith(QStringLiteral("openpyxl")).isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const QString xls = exportAs(ExportFormat::Xls, QStringLiteral("lo.xls"), true, &cellNotes);
    const QString xlsx = exportAs(ExportFormat::Xlsx, QStringLiteral("lo2.xlsx"), true, &cellNotes);
    // The UserInstallation option gives LibreOffice a new profile inside the temporary folder.
    // Both files are converted in one run into out/. lo.xls becomes lo.xlsx while lo2.xlsx keeps
    // its name, so the two results cannot overwrite each other.
    const ExternalTool::Run run = ExternalTool::run(
        soffice,
        {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"), "--headless",
         "--norestore", "--convert-to", "xlsx", "--outdir", dir.filePath("out"), xls, xlsx});
    for (const QString &name : {QStringLiteral("lo.xlsx"), QStringLiteral("lo2.xlsx")}) {
        const QString converted = dir.filePath(QStringLiteral("out/") + name);
        // The converted file's presence is the test of success; stderr is shown when it is
        // missing.
        ASSERT_TRUE(QFile::exists(converted)) << run.err.toStdString();
        QStringList sheets;
        const QJsonArray read = workbookNotes(QStringLiteral("xlsx-notes"), converted, &sheets);
        ASSERT_EQ(read.size(), 2) << name.toStdString();
        for (int i = 0; i < 2; ++i) {
            const QJsonArray got = read[i].toArray();
            const QJsonArray want = expectedNotes()[i].toArray();
            // Only row, column and text are compared; the sheet name and author (indices 0 and 3)
            // are left out for the converted files.
            EXPECT_EQ(got[1], want[1]);
            EXPECT_EQ(got[2], want[2]);
            // Whitespace around the text is trimmed before comparing.
            EXPECT_EQ(got[4].toString().trimmed(), want[4].toString()) << name.toStdString();
        }
        EXPECT_EQ(sheets, (QStringList{"Sheet1", "Notes"}));
    }
}

TEST_F(ExportNotesTest, HtmlTitlesAndListsParse)
{
    if (ExternalTool::find(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString file = exportAs(ExportFormat::Html, QStringLiteral("n.html"), true, &cellNotes);
    // The parser collects three things: the title of every td, the text of each li, and the text
    // of the div with class "notes". A br inside a li or that div becomes "\n", so line breaks
    // written as <br> compare equal to the original newlines.
    static const char script[] = R"(
import json, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__()
        self.titles, self.items, self.notes, self.where = [], [], "", None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "td" and "title" in a:
            self.titles.append(a["title"])
        if tag == "div" and a.get("class") == "notes":
            self.where = "div"
        if tag == "li":
            self.where = "li"
            self.items.append("")
        if tag == "br" and self.where == "div":
            self.notes += "\n"
        if tag == "br" and self.where == "li":
            self.items[-1] += "\n"
    def handle_endtag(self, tag):
        if tag in ("div", "li"):
            self.where = None
    def handle_data(self, data):
        if self.where == "div":
            self.notes += data
        elif self.where == "li":
            self.items[-1] += data
p = P()
p.feed(open(sys.argv[1], encoding="utf-8").read())
json.dump({"result": [p.titles, p.items, p.notes]}, sys.stdout)
)";
    const QJsonArray got = runPython(script, {file}).toArray();
    // Titles hold the bare note text in document order, row 2 before row 4, and nothing for the
    // hidden column.
    EXPECT_EQ(got[0].toArray(), (QJsonArray{kMultiLine, kUnicode}));
    // List items name the row and column before the note text.
    EXPECT_EQ(got[1].toArray(), (QJsonArray{QStringLiteral("Row 2, qty: ") + kMultiLine,
                                            QStringLiteral("Row 4, name: ") + kUnicode}));
    EXPECT_EQ(got[2].toString(), kDataSetNotes);
}

TEST_F(ExportNotesTest, XmlAttributesAndTextColumnRead)
{
    if (ExternalTool::find(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString xml = exportAs(ExportFormat::Xml, QStringLiteral("n.xml"), true, &cellNotes);
    // The script builds one dict of attributes per ROW element and also returns the text of
    // METADATA/COMMENT.
    static const char xmlScript[] = R"(
import json, sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
rows = [dict(r.attrib) for r in root.iter("ROW")]
json.dump({"result": [rows, root.find("METADATA/COMMENT").text]}, sys.stdout)
)";
    const QJsonArray got = runPython(xmlScript, {xml}).toArray();
    const QJsonArray rows = got[0].toArray();
    ASSERT_EQ(rows.size(), 4);
    // A noted cell adds a "<column>_note" attribute. With exactly three keys, the hidden column
    // and the row identifier are shown not to be attributes.
    EXPECT_EQ(rows[1].toObject(),
              (QJsonObject{{"name", "row 2"}, {"qty", "10"}, {"qty_note", kMultiLine}}));
    EXPECT_EQ(rows[3].toObject()["name_note"].toString(), kUnicode);
    // The first row has no note, so it holds only its name and qty.
    EXPECT_EQ(rows[0].toObject().size(), 2);
    EXPECT_EQ(got[1].toString(), kDataSetNotes);

    const QString txt = exportAs(ExportFormat::Text, QStringLiteral("n.txt"), true, &cellNotes);
    // Python's "utf-16" codec reads the byte-order mark to pick the byte order. newline="" lets
    // the csv module keep a quoted field with a line break as one record.
    static const char csvScript[] = R"(
import csv, json, sys
with open(sys.argv[1], encoding="utf-16", newline="") as f:
    json.dump({"result": list(csv.reader(f, delimiter="\t"))}, sys.stdout)
)";
    const QJsonArray lines = runPython(csvScript, {txt}).toArray();
    // A header plus four rows: the line break inside kMultiLine did not split its record.
    ASSERT_EQ(lines.size(), 5);
    // A single "notes" column follows the visible columns; the hidden column and the row
    // identifier are absent.
    EXPECT_EQ(lines[0].toArray(), (QJsonArray{"name", "qty", "notes"}));
    EXPECT_EQ(lines[1].toArray()[2].toString(), "");
    // In the text format the note is prefixed with its column name only, not its row.
    EXPECT_EQ(lines[2].toArray()[2].toString(), QStringLiteral("qty: ") + kMultiLine);
    EXPECT_EQ(lines[4].toArray()[2].toString(), QStringLiteral("name: ") + kUnicode);
}

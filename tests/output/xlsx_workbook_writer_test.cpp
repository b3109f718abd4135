/*
 * Reads XlsxWorkbookWriter output with Python, using an interpreter that has openpyxl, and skips
 * when none is found. One test reads a mixed workbook within a tolerance and checks column widths.
 * Another parses the sheet and comment XML directly to check text escaping. A third checks that a
 * large sheet, deflated in many blocks, passes Python's CRC check and reads back whole.
 */
#include "output/xlsx_workbook_writer.h"
#include "support/external_tool.h"
#include "support/python_workbook_reader.h"
#include "support/workbook_spec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

class XlsxWorkbookWriterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (PythonWorkbookReader::interpreterWith(QStringLiteral("openpyxl")).isEmpty())
            GTEST_SKIP() << "python3-openpyxl is not installed";
        ASSERT_TRUE(dir.isValid());
    }

    QTemporaryDir dir;
};

TEST_F(XlsxWorkbookWriterTest, OpenpyxlReadsEveryValueStyleAndWidth)
{
    const auto sheets = mixedWorkbook();
    const QString file = dir.filePath(QStringLiteral("mixed.xlsx"));
    XlsxWorkbookWriter writer;
    ASSERT_TRUE(writeSpec(writer, sheets) && writer.save(file))
        << writer.errorString().toStdString();

    QString error;
    const auto books = PythonWorkbookReader::read(QStringLiteral("xlsx"), {file}, &error);
    ASSERT_TRUE(books.has_value()) << error.toStdString();
    ASSERT_EQ(books->size(), 1);
    const QJsonObject book = (*books)[0].toObject();
    ReadTolerance tolerance;
    // A relative tolerance of 0 demands exact numbers.
    tolerance.relativeNumber = 0; // numbers are written with every digit they need
    tolerance.dateDays = 1e-8;    // openpyxl turns serials into date-times and back
    tolerance.emptyTextIsBlank = true;
    expectBookMatches(book, sheets, tolerance);

    // Widths get the padding of the file format: about 0.7 of a character.
    const QJsonArray read = book[QLatin1String("sheets")].toArray();
    const QJsonObject first = read[0].toObject()[QLatin1String("widths")].toObject();
    const QJsonObject second = read[1].toObject()[QLatin1String("widths")].toObject();
    // The 1.0 tolerance allows for the padding the format adds to each width.
    EXPECT_NEAR(first[QLatin1String("6")].toDouble(), 25.5, 1.0);
    EXPECT_NEAR(second[QLatin1String("0")].toDouble(), 11.0, 1.0);
    // Column 1 of the second sheet holds only blanks, so it gets no width.
    EXPECT_FALSE(second.contains(QLatin1String("1")));
    EXPECT_NEAR(second[QLatin1String("3")].toDouble(), WorkbookWriter::MaxFittedWidth, 1.0);
}

// Texts go in as inline strings and comments: what XML cannot carry (controls, CR, U+FFFE) as
// the format's _xHHHH_ escapes, a lone surrogate as U+FFFD. The sheet and the comments must parse
// as XML and every text must come back once those escapes are undone.
TEST_F(XlsxWorkbookWriterTest, TextsSurviveTheSheetsXmlWithTheFormatsEscapes)
{
    // For every cell of sheet1 and every comment in comments1, the script joins the text of its t
    // elements and undoes the _xHHHH_ escapes. It prints one JSON list with cells first and then
    // comments, which is why the expected list is the texts twice.
    constexpr char reader[] = R"(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
m = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
book = zipfile.ZipFile(sys.argv[1])
def texts(part, element):
    root = ET.fromstring(book.read(part))
    return ["".join(t.text or "" for t in e.iter(m + "t")) for e in root.iter(m + element)]
unescape = lambda s: re.sub(r"_x([0-9A-F]{4})_", lambda g: chr(int(g.group(1), 16)), s)
json.dump([unescape(t) for t in texts("xl/worksheets/sheet1.xml", "c")] +
          [unescape(t) for t in texts("xl/comments1.xml", "comment")], sys.stdout)
)";
    // Each text covers one case: mixed CR and LF, control characters and a tab, a leading U+FFFE,
    // a lone high surrogate, XML special characters, leading and trailing spaces, and a character
    // outside the basic plane.
    const QStringList texts = {
        QStringLiteral("line\r\nbreak\rand\nmore"),
        QStringLiteral("ctrl \x01\x1f tab\t"),
        QString(QChar(0xFFFE)) + QStringLiteral("nonchar"),
        QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" surrogate"),
        QStringLiteral("<&> \"quoted\" 'single'"),
        QStringLiteral("  spaces kept  "),
        QStringLiteral("😀 beyond the plane"),
    };
    const QString file = dir.filePath(QStringLiteral("texts.xlsx"));
    XlsxWorkbookWriter writer;
    // A sheet name containing & and < must be escaped in the workbook XML; openpyxl reads it back
    // at the end.
    ASSERT_TRUE(writer.addSheet(QStringLiteral("A&B <1>")));
    for (int row = 0; row < int(texts.size()); ++row) {
        ASSERT_TRUE(writer.writeText(row, 0, texts[row]));
        ASSERT_TRUE(writer.addComment(row, 0, texts[row]));
    }
    ASSERT_TRUE(writer.save(file)) << writer.errorString().toStdString();

    const ExternalTool::Run run =
        ExternalTool::run(PythonWorkbookReader::interpreterWith("openpyxl"), {"-c", reader, file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList read;
    for (const QJsonValue &v : QJsonDocument::fromJson(run.out).array())
        read.append(v.toString());
    QStringList expected = texts;
    // Only the lone surrogate changes on the way through; every other text must come back exactly.
    expected[3].replace(QChar(0xD800), QChar(0xFFFD));
    EXPECT_EQ(read, expected + expected);

    QString error;
    const auto books = PythonWorkbookReader::read(QStringLiteral("xlsx"), {file}, &error);
    ASSERT_TRUE(books.has_value()) << error.toStdString();
    EXPECT_EQ((*books)[0].toObject()["sheets"].toArray()[0].toObject()["name"].toString(),
              QStringLiteral("A&B <1>"));
}

// Sheets larger than a deflate block: their rows are deflated in blocks while they are written
// and joined with the head and tail deflated at save. Python's zip reader checks every CRC; the
// widths in the head and the last rows must come back.
TEST_F(XlsxWorkbookWriterTest, SheetsOfManyDeflateBlocksReadBackWhole)
{
    // testzip checks every member's CRC. For each sheet the script then reports the row count, the
    // text of the last row's cells, the col widths, the dimension ref, the uncompressed size and
    // the compression method.
    constexpr char reader[] = R"(
import json, sys, zipfile
import xml.etree.ElementTree as ET
m = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
out = []
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for name in ("xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"):
        info = z.getinfo(name)
        root = ET.fromstring(z.read(name))
        rows = root.findall(f"{m}sheetData/{m}row")
        last = ["".join(c.itertext()) for c in rows[-1]]
        widths = [float(c.get("width")) for c in root.iter(f"{m}col")]
        out.append({"rows": len(rows), "last": last, "widths": widths,
                    "ref": root.find(f"{m}dimension").get("ref"),
                    "size": info.file_size, "method": info.compress_type})
json.dump(out, sys.stdout)
)";
    constexpr int kRows = 40000; // about 3 MB of XML in the first sheet
    const QString file = dir.filePath(QStringLiteral("large.xlsx"));
    XlsxWorkbookWriter writer;
    ASSERT_TRUE(writer.addSheet(QStringLiteral("First")));
    for (int row = 0; row < kRows; ++row) {
        // The last row, 39999, gives 39999 * 1.25 = 49998.75, the value expected back.
        ASSERT_TRUE(writer.writeNumber(row, 0, row * 1.25));
        ASSERT_TRUE(writer.writeText(row, 1, QStringLiteral("text %1 <&>").arg(row * 7919)));
    }
    ASSERT_TRUE(writer.addSheet(QStringLiteral("Second")));
    ASSERT_TRUE(writer.writeText(0, 2, QStringLiteral("only cell")));
    ASSERT_TRUE(writer.save(file)) << writer.errorString().toStdString();

    const ExternalTool::Run run =
        ExternalTool::run(PythonWorkbookReader::interpreterWith("openpyxl"), {"-c", reader, file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray sheets = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject first = sheets[0].toObject();
    EXPECT_EQ(first["rows"].toInt(), kRows);
    EXPECT_EQ(first["last"].toArray(),
              QJsonArray({QStringLiteral("49998.75"),
                          QStringLiteral("text %1 <&>").arg((kRows - 1) * 7919)}));
    // The dimension runs from A1 to the last used column, B, and the one-based last row, 40000.
    EXPECT_EQ(first["ref"].toString(), QStringLiteral("A1:B40000"));
    EXPECT_EQ(first["widths"].toArray().size(), 2);
    // file_size is the uncompressed size, so more than 3 MiB of XML confirms the sheet spans many
    // deflate blocks.
    EXPECT_GT(first["size"].toDouble(), 3.0 * (1 << 20));
    // Method 8 is deflate in the zip format.
    EXPECT_EQ(first["method"].toInt(), 8) << "deflated";
    const QJsonObject second = sheets[1].toObject();
    EXPECT_EQ(second["rows"].toInt(), 1);
    EXPECT_EQ(second["last"].toArray(), QJsonArray({QStringLiteral("only cell")}));
    // The second sheet's only cell is at row 0, column 2, so its dimension is the single cell C1.
    EXPECT_EQ(second["ref"].toString(), QStringLiteral("C1"));
}

} // namespace

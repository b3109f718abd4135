#include "output/data_set_exporter.h"
#include "output/export_fixture.h"
#include "output/text_export_writer.h"
#include "support/external_tool.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

/// Texts that split rows or shift columns when written bare, with plain neighbours.
const QStringList kAwkwardTexts = {
    QStringLiteral("line one\r\nline two"),
    QStringLiteral("tab\there"),
    QStringLiteral("say \"hi\""),
    QStringLiteral("semi;colon"),
    QStringLiteral("comma, too"),
    QStringLiteral("lone\rCR and lone\nLF"),
    QStringLiteral("\""),
    QStringLiteral("\"starts quoted\" then more"),
    QStringLiteral("caf\u00e9 \u20ac \U0001D11E"),
    QStringLiteral("plain"),
    QString(),
};

/// Columns "id" (Integer), "note" (WideMemo) and "say;it" (String), one row per awkward text;
/// the third column holds the texts in reverse order.
MemoryTable awkwardTable()
{
    MemoryTable t;
    t.setFields({FieldDef::of("id", FieldType::Integer), FieldDef::of("note", FieldType::WideMemo),
                 FieldDef::of("say;it", FieldType::WideString, 40)});
    for (qsizetype i = 0; i < kAwkwardTexts.size(); ++i) {
        const qsizetype r = t.appendRow();
        t.setInt(r, 0, i + 1);
        t.setText(r, 1, kAwkwardTexts[i]);
        t.setText(r, 2, kAwkwardTexts[kAwkwardTexts.size() - 1 - i]);
    }
    return t;
}

/// What a reader must find: the caption row and every row's texts, line breaks as given.
QList<QStringList> awkwardCells()
{
    QList<QStringList> rows{{"id", "note", "say;it"}};
    for (qsizetype i = 0; i < kAwkwardTexts.size(); ++i)
        rows.append({QString::number(i + 1), kAwkwardTexts[i],
                     kAwkwardTexts[kAwkwardTexts.size() - 1 - i]});
    return rows;
}

QList<QStringList> rowsFromJson(const QByteArray &json)
{
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(json).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

// Reads a delimited file with Python's csv module and prints its rows as JSON.
constexpr const char *kCsvReader = R"(
import csv, json, sys
path, encoding, delimiter = sys.argv[1], sys.argv[2], sys.argv[3]
with open(path, encoding=encoding, newline='') as f:
    json.dump(list(csv.reader(f, delimiter=delimiter)), sys.stdout)
)";

/// The rows of a delimited file as Python's csv module reads them, or one row with the error.
QList<QStringList> readWithPythonCsv(const QString &file, const QString &encoding, QChar separator)
{
    const ExternalTool::Run r =
        ExternalTool::run("python3", {"-c", kCsvReader, file, encoding, QString(separator)});
    if (!r.finished || r.exitCode != 0)
        return {{QStringLiteral("python3 failed: ") + QString::fromUtf8(r.err)}};
    return rowsFromJson(r.out);
}

QString lfOnly(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

TEST(TextExport, SeparatorFollowsTheDelimiterRule)
{
    struct Case {
        const char *delimiter;
        const char16_t *header;
    };
    const Case cases[] = {
        {"tab", u"a\tb"}, {"", u"a\tb"},  {";", u"a;b"},
        {",", u"a,b"},    {"|x", u"a|b"}, {" ", u"a b"},
    };
    QTemporaryDir dir;
    MemoryTable t;
    t.setFields({FieldDef::of("a", FieldType::Integer), FieldDef::of("b", FieldType::Integer)});
    for (const Case &c : cases) {
        ExportSettings s;
        s.format = ExportFormat::Text;
        s.fileName = dir.filePath("out.txt");
        s.delimiter = QString::fromUtf8(c.delimiter);
        ASSERT_TRUE(DataSetExporter().exportDataSet(t, s).ok());
        EXPECT_EQ(readUtf16LeFile(s.fileName),
                  QString::fromUtf16(c.header) + QStringLiteral("\r\n"))
            << "delimiter '" << c.delimiter << "'";
    }
}

TEST(TextExport, WritesCaptionsAndRowsInDisplayOrderWithoutTheRowIdentifier)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("out.txt");
    const MemoryTable t = makeSampleTable();
    const ExportOutcome outcome = TextExportWriter().write(t, file, QLatin1Char(';'), false);
    ASSERT_TRUE(outcome.ok()) << outcome.errorText.toStdString();
    EXPECT_EQ(readUtf16LeFile(file), qs(u"name;qty;price;when;ok;ratio\r\n"
                                        u"apple;;-$0.50;;False;1E+20\r\n"
                                        u"pear;3;$1,234.50;3/1/2014 13:05:09.120;True;0.25\r\n"));
    EXPECT_EQ(
        outcome.userMessage(),
        QStringLiteral("The %1 file was successfully generated with exported data.").arg(file));
}

TEST(TextExport, FixedWidthPadsEveryValueAndKeepsTheSeparator)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("out.txt");
    ASSERT_TRUE(TextExportWriter().write(makeSampleTable(), file, QLatin1Char('\t'), true).ok());
    EXPECT_EQ(readUtf16LeFile(file),
              qs(u"name \tqty\tprice    \twhen                 \tok   \tratio\r\n"
                 u"apple\t   \t-$0.50   \t                     \tFalse\t1E+20\r\n"
                 u"pear \t3  \t$1,234.50\t3/1/2014 13:05:09.120\tTrue \t0.25 \r\n"));
}

TEST(TextExport, CancelAndFailureAreReported)
{
    QTemporaryDir dir;
    MemoryTable t;
    t.setFields({FieldDef::of("a", FieldType::Integer)});
    for (int i = 0; i < 10000; ++i)
        t.setInt(t.appendRow(), 0, i);
    const QString file = dir.filePath("out.txt");
    const ExportOutcome canceled = TextExportWriter().write(
        t, file, QLatin1Char('\t'), false, [](std::int64_t, std::int64_t) { return false; });
    EXPECT_EQ(canceled.status, ExportOutcome::Status::Canceled);
    EXPECT_EQ(canceled.userMessage(), QStringLiteral("Data export was canceled by user."));
    EXPECT_FALSE(QFile::exists(file)) << "no partial file is left";

    const ExportOutcome failed =
        TextExportWriter().write(t, dir.filePath("missing/out.txt"), QLatin1Char('\t'), false);
    EXPECT_EQ(failed.status, ExportOutcome::Status::Failed);
    EXPECT_TRUE(failed.userMessage().startsWith(u"Error in data export.: "));
    EXPECT_FALSE(failed.errorText.isEmpty());
}

// Values holding the separator, a double quote, CR or LF are quoted as delimited-text readers
// expect; every other value, and a TAB when it is not the separator, is written as before.
TEST(TextExport, QuotesOnlyValuesThatWouldSplitTheirRowOrColumn)
{
    struct Case {
        const char16_t *value;
        QChar separator;
        const char16_t *written;
    };
    const Case cases[] = {
        {u"plain", u';', u"plain"},
        {u" padded ", u';', u" padded "},
        {u"a;b", u';', u"\"a;b\""},
        {u"a;b", u'\t', u"a;b"},
        {u"a\tb", u';', u"a\tb"},
        {u"a\tb", u'\t', u"\"a\tb\""},
        {u"a,b", u',', u"\"a,b\""},
        {u"say \"hi\"", u';', u"\"say \"\"hi\"\"\""},
        {u"\"", u'\t', u"\"\"\"\""},
        {u"one\r\ntwo", u';', u"\"one\r\ntwo\""},
        {u"cr\ronly", u';', u"\"cr\ronly\""},
        {u"lf\nonly", u';', u"\"lf\nonly\""},
        {u"it's", u';', u"it's"},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("out.txt");
    for (const Case &c : cases) {
        MemoryTable t;
        t.setFields({FieldDef::of("v", FieldType::WideString, 20)});
        t.setText(t.appendRow(), 0, QString::fromUtf16(c.value));
        t.appendRow(); // NULL stays empty
        ASSERT_TRUE(TextExportWriter().write(t, file, c.separator, false).ok());
        EXPECT_EQ(readUtf16LeFile(file),
                  QStringLiteral("v\r\n%1\r\n\r\n").arg(QString::fromUtf16(c.written)))
            << QString::fromUtf16(c.value).toStdString() << " with separator "
            << QString(c.separator).toStdString();
    }

    // Captions follow the same rule; in fixed width the quoted text sets the column width.
    MemoryTable t;
    t.setFields(
        {FieldDef::of("a;b", FieldType::Integer), FieldDef::of("c", FieldType::WideString, 9)});
    const qsizetype r = t.appendRow();
    t.setInt(r, 0, 1);
    t.setText(r, 1, u"x\"y");
    ASSERT_TRUE(TextExportWriter().write(t, file, QLatin1Char(';'), true).ok());
    EXPECT_EQ(readUtf16LeFile(file), qs(u"\"a;b\";c     \r\n1    ;\"x\"\"y\"\r\n"));
}

TEST(TextExport, PythonCsvReadsBackEveryValue)
{
    if (ExternalTool::find("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const MemoryTable table = awkwardTable();
    for (const QChar separator : {QChar(u'\t'), QChar(u';'), QChar(u',')}) {
        const QString file = dir.filePath("out.txt");
        ASSERT_TRUE(TextExportWriter().write(table, file, separator, false).ok());
        EXPECT_EQ(readWithPythonCsv(file, "utf-16", separator), awkwardCells())
            << "separator " << QString(separator).toStdString();
    }
}

// LibreOffice's text import, given the file's form (UTF-16, the separator, double quotes), must
// find every value in its cell. It keeps a line break inside a cell as LF, so the expected
// texts have theirs as LF too.
TEST(TextExport, LibreOfficeTextImportReadsBackEveryValue)
{
    const QString soffice = ExternalTool::find("soffice");
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    if (ExternalTool::find("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QList<QStringList> expected = awkwardCells();
    for (QStringList &row : expected) {
        for (QString &cell : row)
            cell = lfOnly(cell);
    }

    QTemporaryDir dir;
    const MemoryTable table = awkwardTable();
    const struct {
        QChar separator;
        const char *name;
    } runs[] = {{u'\t', "tab"}, {u';', "semicolon"}, {u',', "comma"}};
    for (const auto &run : runs) {
        const QString file = dir.filePath(QStringLiteral("%1.txt").arg(run.name));
        ASSERT_TRUE(TextExportWriter().write(table, file, run.separator, false).ok());
        // Import options: separator code, quote 34, character set 65535 (UTF-16), from line 1;
        // the sheet is then saved as UTF-8 (76) comma-separated text for the csv module.
        const QString import =
            QStringLiteral("--infilter=Text - txt - csv (StarCalc):%1,34,65535,1")
                .arg(run.separator.unicode());
        const ExternalTool::Run converted = ExternalTool::run(
            soffice,
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
             "--headless", "--norestore", import, "--convert-to",
             "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", dir.filePath("out"), file});
        const QString csv = dir.filePath(QStringLiteral("out/%1.csv").arg(run.name));
        ASSERT_TRUE(QFile::exists(csv)) << run.name << ": " << converted.err.toStdString();
        EXPECT_EQ(readWithPythonCsv(csv, "utf-8", u','), expected) << run.name;
    }
}

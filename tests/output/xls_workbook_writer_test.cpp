#include "output/xls_workbook_writer.h"
#include "support/python_workbook_reader.h"
#include "support/workbook_spec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

class XlsWorkbookWriterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (PythonWorkbookReader::interpreterWith(QStringLiteral("xlrd")).isEmpty())
            GTEST_SKIP() << "python3-xlrd is not installed";
        ASSERT_TRUE(dir.isValid());
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    static QJsonArray readAll(const QString &mode, const QStringList &paths)
    {
        QString error;
        const auto books = PythonWorkbookReader::read(mode, paths, &error);
        EXPECT_TRUE(books.has_value()) << error.toStdString();
        return books.value_or(QJsonArray());
    }

    // Writes sheets to a new file and returns its path, or an empty string after a failure.
    QString write(const QString &name, const std::vector<SheetSpec> &sheets,
                  qsizetype spoolThreshold = XlsWorkbookWriter::DefaultSpoolThreshold)
    {
        XlsWorkbookWriter writer(spoolThreshold);
        const bool written = writeSpec(writer, sheets) && writer.save(path(name));
        EXPECT_TRUE(written) << writer.errorString().toStdString();
        return written ? path(name) : QString();
    }

    QTemporaryDir dir;
};

// count texts of pseudo-random length (0..400) and script, one per row in column 1, so that the
// string table runs over many records and strings of every encoding meet the record boundaries.
SheetSpec manyStrings(const QString &name, int count)
{
    static const char16_t *alphabets[] = {u"abcdefghij KLMNOP 0123", u"äöüßéèêçñÿ", u"Жзийклмн",
                                          u"中文字符漢字テスト", u"😀😁😂🤣"};
    QRandomGenerator random(20240601);
    SheetSpec sheet;
    sheet.name = name;
    for (int row = 0; row < count; ++row) {
        const QString alphabet = QString::fromUtf16(alphabets[random.bounded(5)]);
        const int length = random.bounded(400);
        QString text = QString::number(row) + u' ';
        while (text.size() < length) {
            const int at = random.bounded(int(alphabet.size()));
            // An emoji alphabet is all surrogate pairs: take whole pairs.
            text += alphabet[at].isSurrogate() ? alphabet.mid(at & ~1, 2) : QString(alphabet[at]);
        }
        sheet.cells.push_back(numberCell(row, 0, row));
        sheet.cells.push_back(textCell(row, 1, text));
    }
    return sheet;
}

QJsonObject widthsOf(const QJsonObject &book, int sheet)
{
    return book[QLatin1String("sheets")]
        .toArray()[sheet]
        .toObject()[QLatin1String("widths")]
        .toObject();
}

TEST_F(XlsWorkbookWriterTest, XlrdReadsEveryValueStyleAndWidth)
{
    const auto sheets = mixedWorkbook();
    // A tiny spool threshold sends most cell records through the temporary file.
    const QString file = write(QStringLiteral("mixed.xls"), sheets, 4096);
    ASSERT_FALSE(file.isEmpty());
    const QJsonArray books = readAll(QStringLiteral("xls"), {file});
    ASSERT_EQ(books.size(), 1);
    const QJsonObject book = books[0].toObject();
    expectBookMatches(book, sheets, ReadTolerance{});

    const QJsonObject first = widthsOf(book, 0);
    EXPECT_DOUBLE_EQ(first[QLatin1String("6")].toDouble(), 25.5); // set by the caller
    const QJsonObject second = widthsOf(book, 1);
    EXPECT_DOUBLE_EQ(second[QLatin1String("0")].toDouble(), 11.0); // longest text is 10
    EXPECT_FALSE(second.contains(QLatin1String("1")));             // blanks only
    EXPECT_DOUBLE_EQ(second[QLatin1String("2")].toDouble(), 11.0); // a date
    EXPECT_DOUBLE_EQ(second[QLatin1String("3")].toDouble(), WorkbookWriter::MaxFittedWidth);
}

} // namespace

TEST_F(XlsWorkbookWriterTest, LibreOfficeReadsEveryValueAndStyle)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    if (PythonWorkbookReader::interpreterWith(QStringLiteral("openpyxl")).isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed";

    auto sheets = mixedWorkbook(2000);
    sheets.push_back(manyStrings(QStringLiteral("Strings"), 3000));
    const QString file = write(QStringLiteral("moderate.xls"), sheets);
    ASSERT_FALSE(file.isEmpty());

    // LibreOffice imports the workbook and saves it as .xlsx, which openpyxl then reads.
    QProcess process;
    process.start(
        soffice, {QStringLiteral("-env:UserInstallation=file://") + path(QStringLiteral("profile")),
                  QStringLiteral("--headless"), QStringLiteral("--norestore"),
                  QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                  QStringLiteral("--outdir"), path(QStringLiteral("out")), file});
    ASSERT_TRUE(process.waitForFinished(240000));
    const QString converted = path(QStringLiteral("out/moderate.xlsx"));
    ASSERT_TRUE(QFile::exists(converted)) << process.readAllStandardError().toStdString();

    const QJsonArray books = readAll(QStringLiteral("xlsx"), {converted});
    ASSERT_EQ(books.size(), 1);
    ReadTolerance tolerance;
    tolerance.relativeNumber = 1e-14; // LibreOffice saves 15 significant digits
    tolerance.dateDays = 1e-8;
    tolerance.emptyTextIsBlank = true;
    tolerance.blanksMayVanish = true; // LibreOffice drops blanks that look like empty cells
    tolerance.cjkTextFontMayDiffer = true;
    expectBookMatches(books[0].toObject(), sheets, tolerance);
    // LibreOffice converts widths through its own units; it must not fall back to defaults.
    EXPECT_NEAR(widthsOf(books[0].toObject(), 0)[QLatin1String("6")].toDouble(), 25.5, 1.0);
    EXPECT_NEAR(widthsOf(books[0].toObject(), 1)[QLatin1String("3")].toDouble(),
                WorkbookWriter::MaxFittedWidth, 1.0);
}

TEST_F(XlsWorkbookWriterTest, StringsMeetingRecordBoundariesReadBack)
{
    // The first SST record holds its 8-byte counts and one filler string, which leaves `gap`
    // bytes for the start of the target string: too few for its header, just enough for the
    // header and one character, a surrogate pair cut in two, and so on.
    const QStringList targets = {
        QStringLiteral("ascii target string"),
        QStringLiteral("ÄÖÜäöüßÿéè 8-bit"),
        QStringLiteral("Жзийклмн UTF-16"),
        QStringLiteral("😀😁😂🤣😀😁 pairs"),
    };
    std::vector<std::vector<SheetSpec>> books;
    QStringList files;
    for (int gap = 0; gap <= 9; ++gap) {
        for (int t = 0; t < targets.size(); ++t) {
            SheetSpec sheet;
            sheet.name = QStringLiteral("Sheet1");
            sheet.cells = {textCell(0, 0, QString(8224 - 8 - 3 - gap, u'f')),
                           textCell(1, 0, targets[t]), textCell(2, 0, QStringLiteral("after"))};
            books.push_back({sheet});
            files << write(QStringLiteral("gap%1-%2.xls").arg(gap).arg(t), books.back());
        }
    }
    books.push_back({manyStrings(QStringLiteral("Sheet1"), 4000)});
    files << write(QStringLiteral("many.xls"), books.back());
    ASSERT_FALSE(files.contains(QString()));

    const QJsonArray read = readAll(QStringLiteral("xls"), files);
    ASSERT_EQ(read.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        expectBookMatches(read[i].toObject(), books[size_t(i)], ReadTolerance{});
    }
}

TEST_F(XlsWorkbookWriterTest, LargeWorkbookSpillsToSecondSheetAndNeedsDifat)
{
    // More data rows than one sheet holds, and a stream beyond the 109 FAT sectors (about
    // 6.8 MiB) that the compound file header can list.
    constexpr qint64 DataRows = 66000;
    XlsWorkbookWriter writer;
    std::vector<SheetSpec> sheets;
    const QStringList headers = {QStringLiteral("Id"),    QStringLiteral("Group"),
                                 QStringLiteral("Half"),  QStringLiteral("Day"),
                                 QStringLiteral("Label"), QStringLiteral("Square")};
    for (qint64 n = 0; n < DataRows; ++n) {
        const SheetPlace place = writer.placeDataRow(n);
        if (place.sheet == int(sheets.size())) {
            sheets.push_back(SheetSpec{WorkbookWriter::sheetName(place.sheet), {}, {}});
            for (int col = 0; col < headers.size(); ++col)
                sheets.back().cells.push_back(textCell(0, col, headers[col], CellStyle::Header));
        }
        auto &cells = sheets.back().cells;
        const int row = place.row;
        cells.push_back(numberCell(row, 0, double(n)));
        cells.push_back(textCell(row, 1, QStringLiteral("group %1").arg(n % 1000)));
        cells.push_back(numberCell(row, 2, n * 0.5));
        cells.push_back(dateCell(row, 3, 40000.0 + double(n % 1000), false));
        cells.push_back(textCell(row, 4, QStringLiteral("row %1 with a label of its own").arg(n)));
        cells.push_back(numberCell(row, 5, double(n) * double(n)));
    }
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_EQ(sheets[0].cells.back().row, XlsWorkbookWriter::MaxRows - 1);

    const QString file = path(QStringLiteral("large.xls"));
    ASSERT_TRUE(writeSpec(writer, sheets) && writer.save(file))
        << writer.errorString().toStdString();
    EXPECT_GT(QFileInfo(file).size(), 7 * 1024 * 1024);
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray header = raw.read(512);
    EXPECT_GE(qFromLittleEndian<quint32>(header.constData() + 0x48), 1u) << "no DIFAT sector";

    const QJsonArray read = readAll(QStringLiteral("xls-values"), {file});
    ASSERT_EQ(read.size(), 1);
    ReadTolerance tolerance;
    tolerance.checkFormats = false;
    expectBookMatches(read[0].toObject(), sheets, tolerance);
}

#include "output/xlsx_workbook_writer.h"
#include "support/python_workbook_reader.h"
#include "support/workbook_spec.h"

#include <QJsonArray>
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
    tolerance.relativeNumber = 1e-15; // the library writes 16 significant digits
    tolerance.dateDays = 1e-8;        // openpyxl turns serials into date-times and back
    tolerance.emptyTextIsBlank = true;
    expectBookMatches(book, sheets, tolerance);

    // The library adds its own padding to widths: about 0.7 of a character.
    const QJsonArray read = book[QLatin1String("sheets")].toArray();
    const QJsonObject first = read[0].toObject()[QLatin1String("widths")].toObject();
    const QJsonObject second = read[1].toObject()[QLatin1String("widths")].toObject();
    EXPECT_NEAR(first[QLatin1String("6")].toDouble(), 25.5, 1.0);
    EXPECT_NEAR(second[QLatin1String("0")].toDouble(), 11.0, 1.0);
    EXPECT_FALSE(second.contains(QLatin1String("1")));
    EXPECT_NEAR(second[QLatin1String("3")].toDouble(), WorkbookWriter::MaxFittedWidth, 1.0);
}

} // namespace

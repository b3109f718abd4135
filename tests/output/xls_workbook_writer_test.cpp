#include "output/xls_workbook_writer.h"
#include "support/python_workbook_reader.h"
#include "support/workbook_spec.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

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

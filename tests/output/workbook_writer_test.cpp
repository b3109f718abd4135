/*
 * Tests the rules shared by every WorkbookWriter: 1900-system date serials, text clipping, and a
 * contract run against both XlsWorkbookWriter and XlsxWorkbookWriter as a parameterized suite. The
 * contract covers cell and width bounds, and the strict row-then-column write order that restarts
 * on each sheet. It also covers sheet names that are refused, placement of data rows below a
 * header row, and failed saves that leave nothing behind. Each contract test gets a new writer
 * from the WriterKind factory.
 */
#include "output/workbook_writer.h"
#include "output/xls_workbook_writer.h"
#include "output/xlsx_workbook_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace rowcrate;

namespace
{

TEST(WorkbookWriterDates, SerialsFollowThe1900DateSystem)
{
    struct Case {
        QDateTime value;
        std::optional<double> serial;
    };
    // 18:00 adds 0.75 of a day and one millisecond adds 1/86400000. 9999-12-31 is the last date
    // given a serial, while any instant before 1900 or an invalid QDateTime gives no serial.
    const Case cases[] = {
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 1.0},
        {QDateTime(QDate(1900, 2, 28), QTime(12, 0)), 59.5},
        {QDateTime(QDate(1900, 3, 1), QTime(0, 0)), 61.0}, // 60 is the phantom 29 February
        {QDateTime(QDate(2024, 3, 5), QTime(18, 0)), 45356.75},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0, 1)), 45356.0 + 1.0 / 86400000.0},
        {QDateTime(QDate(9999, 12, 31), QTime(0, 0)), 2958465.0},
        {QDateTime(QDate(1899, 12, 31), QTime(23, 59)), std::nullopt},
        {QDateTime(), std::nullopt},
    };
    for (const Case &c : cases) {
        const auto serial = WorkbookWriter::dateSerial(c.value);
        ASSERT_EQ(serial.has_value(), c.serial.has_value()) << c.value.toString().toStdString();
        if (serial) {
            EXPECT_DOUBLE_EQ(*serial, *c.serial) << c.value.toString().toStdString();
        }
    }
}

TEST(WorkbookWriterTexts, ClipKeepsSurrogatePairsWhole)
{
    // A text of exactly MaxTextLength units is kept whole, and one unit more is cut back to the
    // limit.
    const QString fits(WorkbookWriter::MaxTextLength, u'a');
    EXPECT_EQ(WorkbookWriter::clipText(fits).size(), WorkbookWriter::MaxTextLength);
    EXPECT_EQ(WorkbookWriter::clipText(fits + u'b').size(), WorkbookWriter::MaxTextLength);
    // The emoji is two UTF-16 units starting at the last allowed position, so keeping one unit
    // would split the pair. clipText drops the whole pair, leaving MaxTextLength - 1 units.
    const QString pairAcross =
        QString(WorkbookWriter::MaxTextLength - 1, u'a') + QStringLiteral("😀");
    EXPECT_EQ(WorkbookWriter::clipText(pairAcross).size(), WorkbookWriter::MaxTextLength - 1);
}

struct WriterKind {
    const char *name;
    std::function<std::unique_ptr<WorkbookWriter>()> make;
};

class WorkbookWriterContract : public ::testing::TestWithParam<WriterKind>
{
  protected:
    // Initialized from the test parameter, so each test starts with a new, empty writer.
    std::unique_ptr<WorkbookWriter> writer = GetParam().make();
};

TEST_P(WorkbookWriterContract, RejectsCellsOutsideTheSheetOrOutOfOrder)
{
    EXPECT_FALSE(writer->writeNumber(0, 0, 1)) << "no sheet yet";
    ASSERT_TRUE(writer->addSheet(QStringLiteral("Sheet1")));
    const int rows = writer->maxRowsPerSheet();
    const int cols = writer->maxColumns();
    EXPECT_FALSE(writer->writeNumber(rows, 0, 1));
    EXPECT_FALSE(writer->writeNumber(-1, 0, 1));
    EXPECT_FALSE(writer->writeText(0, cols, u"x"));
    // Column indexes are bounded like cells, and widths 0 and 256 are refused.
    EXPECT_FALSE(writer->setColumnWidth(cols, 10));
    EXPECT_FALSE(writer->setColumnWidth(0, 0));
    EXPECT_FALSE(writer->setColumnWidth(0, 256));

    // Cells must arrive in increasing row, then column, order. After (5,3), the same cell, a
    // column to its left and an earlier row are refused and set errorString. A later column in
    // that row and the sheet's last cell are accepted.
    EXPECT_TRUE(writer->writeNumber(5, 3, 1));
    EXPECT_FALSE(writer->writeNumber(5, 3, 2)) << "same cell again";
    EXPECT_FALSE(writer->writeNumber(5, 2, 2)) << "column to the left";
    EXPECT_FALSE(writer->writeBlank(4, 9)) << "row above";
    EXPECT_FALSE(writer->errorString().isEmpty());
    EXPECT_TRUE(writer->writeText(5, 4, u"next"));
    EXPECT_TRUE(writer->writeNumber(rows - 1, cols - 1, 1)) << writer->errorString().toStdString();

    // A new sheet starts its own order.
    ASSERT_TRUE(writer->addSheet(QStringLiteral("Sheet2")));
    EXPECT_TRUE(writer->writeNumber(0, 0, 1));
}

TEST_P(WorkbookWriterContract, RejectsSheetNamesSpreadsheetsRefuse)
{
    ASSERT_TRUE(writer->addSheet(QStringLiteral("Data 1")));
    // Refused: empty, 32 characters, any of : [ ] / ?, a name in single quotes, and "DATA 1",
    // which matches the existing "Data 1" apart from case. 31 characters and non-ASCII letters are
    // accepted.
    for (const QString &name :
         {QString(), QString(32, u'n'), QStringLiteral("a:b"), QStringLiteral("a[1]"),
          QStringLiteral("a/b"), QStringLiteral("what?"), QStringLiteral("'quoted'"),
          QStringLiteral("DATA 1")}) {
        EXPECT_FALSE(writer->addSheet(name)) << name.toStdString();
    }
    EXPECT_TRUE(writer->addSheet(QString(31, u'n')));
    EXPECT_TRUE(writer->addSheet(QStringLiteral("Grüße ä")));
}

TEST_P(WorkbookWriterContract, PlacesDataRowsBelowARepeatedHeader)
{
    // Row 0 of each sheet is the header, so a sheet holds maxRowsPerSheet - 1 data rows. Data row
    // n goes to sheet n / perSheet, row n % perSheet + 1; for example 2 * perSheet + 4 lands on
    // sheet 2, row 5.
    const qint64 perSheet = writer->maxRowsPerSheet() - 1;
    struct Case {
        qint64 dataRow;
        int sheet;
        int row;
    };
    for (const Case &c : {Case{0, 0, 1}, Case{perSheet - 1, 0, int(perSheet)}, Case{perSheet, 1, 1},
                          Case{2 * perSheet + 4, 2, 5}}) {
        const SheetPlace place = writer->placeDataRow(c.dataRow);
        EXPECT_EQ(place.sheet, c.sheet) << c.dataRow;
        EXPECT_EQ(place.row, c.row) << c.dataRow;
    }
    // Sheet numbers are zero-based while the generated names count from one.
    EXPECT_EQ(WorkbookWriter::sheetName(0), QStringLiteral("Sheet1"));
    EXPECT_EQ(WorkbookWriter::sheetName(2), QStringLiteral("Sheet3"));
}

TEST_P(WorkbookWriterContract, FailedSaveReportsAndLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(writer->save(dir.filePath(QStringLiteral("none")))) << "no sheet";
    EXPECT_FALSE(writer->errorString().isEmpty());

    // A second writer that holds a cell, so its save fails only because the folder does not exist.
    // The error must name that folder, the failed save must leave no file and refuse later cells,
    // and the directory must stay empty.
    auto other = GetParam().make();
    ASSERT_TRUE(other->addSheet(QStringLiteral("Sheet1")));
    ASSERT_TRUE(other->writeText(0, 0, u"x"));
    const QString target = dir.filePath(QStringLiteral("missing/folder/book"));
    EXPECT_FALSE(other->save(target));
    EXPECT_TRUE(other->errorString().contains(QStringLiteral("missing/folder")))
        << other->errorString().toStdString();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(other->writeText(1, 0, u"late")) << "nothing after save";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

// The last argument names each instantiation after WriterKind::name, so results read as xls or
// xlsx.
INSTANTIATE_TEST_SUITE_P(
    Writers, WorkbookWriterContract,
    ::testing::Values(WriterKind{"xls", [] { return std::make_unique<XlsWorkbookWriter>(); }},
                      WriterKind{"xlsx", [] { return std::make_unique<XlsxWorkbookWriter>(); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

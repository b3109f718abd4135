/*
 * Checks that table exports to xls and xlsx keep only visible, non-identifier fields in the
 * table's sorted order, and that they carry captions, numbers, dates and booleans and leave binary
 * values blank. The written files are read back through PythonWorkbookReader (xlrd for xls,
 * openpyxl for xlsx), and each test is skipped when that Python module is missing. Further tests
 * cover an xls that overflows one sheet, which must continue on a second sheet with the header
 * repeated. The last test covers the progress callback of an xlsx save, which can cancel the save
 * part-way and must leave no file.
 */
#include "core/memory_table.h"
#include "output/data_set_exporter.h"
#include "output/spreadsheet_export_writer.h"
#include "output/xls_workbook_writer.h"
#include "output/xlsx_workbook_writer.h"
#include "support/python_workbook_reader.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace rowcrate;
using rowcrate::test::PythonWorkbookReader;

namespace
{

// The table holds seven fields: the auto-increment identifier, five visible fields and the hidden
// "secret". Only name, qty (captioned "Quantity"), when, ok and pic should reach the sheet, as
// columns 0 to 4.
MemoryTable exportTable()
{
    MemoryTable t;
    t.setFields({FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc),
                 FieldDef::of("name", FieldType::WideString, 20),
                 FieldDef::of("qty", FieldType::Integer), FieldDef::of("when", FieldType::Date),
                 FieldDef::of("ok", FieldType::Boolean), FieldDef::of("pic", FieldType::Blob)});
    FieldDef hidden = FieldDef::of("secret", FieldType::Integer);
    hidden.visible = false;
    t.addField(hidden);
    FieldDef labelled = t.field(2);
    labelled.displayLabel = "Quantity";
    t.setFieldAttributes(2, labelled);
    const struct {
        const char16_t *name;
        int qty;
    } rows[] = {{u"b", 2}, {u"ä", 1}, {u"c", 3}};
    for (const auto &r : rows) {
        const qsizetype row = t.appendRow();
        t.setText(row, 1, r.name);
        t.setInt(row, 2, r.qty);
        // The day of March equals qty, so after the sort the first data row is dated 2014-03-01.
        t.setDateTime(row, 3, QDateTime(QDate(2014, 3, r.qty), QTime(0, 0), Qt::UTC));
        // An odd qty gives true, so "ä" (qty 1) exports as True.
        t.setBool(row, 4, r.qty % 2);
        t.setBytes(row, 5, QByteArray("\x89PNG", 4));
        t.setInt(row, 6, 99);
    }
    // The table is sorted ascending on qty, giving "ä" (1), "b" (2), "c" (3). The test therefore
    // expects "ä" in sheet row 1, even though it was appended second.
    t.sort(2, true); // exported in display order
    return t;
}

} // namespace

TEST(SpreadsheetExport, WritesVisibleFieldsInDisplayOrderReadableByXlrd)
{
    if (PythonWorkbookReader::interpreterWith("xlrd").isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed";
    QTemporaryDir dir;
    ExportSettings settings;
    settings.format = ExportFormat::Xls;
    settings.fileName = dir.filePath("out.xls");
    const ExportOutcome outcome = DataSetExporter().exportDataSet(exportTable(), settings);
    ASSERT_TRUE(outcome.ok()) << outcome.errorText.toStdString();

    QString error;
    const auto books = PythonWorkbookReader::read("xls-values", {settings.fileName}, &error);
    ASSERT_TRUE(books) << error.toStdString();
    const QJsonArray cells =
        (*books)[0].toObject()["sheets"].toArray()[0].toObject()["cells"].toArray();
    // Each cell entry is an array [row, column, type, value]. This searches all entries in turn
    // and returns an empty array for a cell that was never written, which is how the tests detect
    // skipped columns and blank blobs.
    auto cell = [&](int r, int c) {
        for (const auto &v : cells) {
            const QJsonArray a = v.toArray();
            if (a[0].toInt() == r && a[1].toInt() == c)
                return a;
        }
        return QJsonArray();
    };
    EXPECT_EQ(cell(0, 0)[3].toString(), "name");
    EXPECT_EQ(cell(0, 1)[3].toString(), "Quantity");
    EXPECT_EQ(cell(0, 4)[3].toString(), "pic");
    EXPECT_TRUE(cell(0, 5).isEmpty()) << "hidden fields and the row identifier are not written";
    EXPECT_EQ(cell(1, 0)[3].toString(), QStringLiteral("ä"));
    EXPECT_EQ(cell(1, 1)[2].toString(), "number");
    EXPECT_DOUBLE_EQ(cell(3, 1)[3].toDouble(), 3.0);
    EXPECT_EQ(cell(1, 2)[2].toString(), "date");
    EXPECT_DOUBLE_EQ(cell(1, 2)[3].toDouble(), 41699.0) << "2014-03-01 in the 1900 date system";
    EXPECT_EQ(cell(1, 3)[3].toString(), "True");
    EXPECT_TRUE(cell(1, 4).isEmpty()) << "binary values stay blank";
}

TEST(SpreadsheetExport, XlsxGoesThroughTheSameEngine)
{
    if (PythonWorkbookReader::interpreterWith("openpyxl").isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    QTemporaryDir dir;
    ExportSettings settings;
    settings.format = ExportFormat::Xlsx;
    settings.fileName = dir.filePath("out.xlsx");
    ASSERT_TRUE(DataSetExporter().exportDataSet(exportTable(), settings).ok());
    QString error;
    const auto books = PythonWorkbookReader::read("xlsx", {settings.fileName}, &error);
    ASSERT_TRUE(books) << error.toStdString();
    const QJsonArray sheets = (*books)[0].toObject()["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].toObject()["name"].toString(), "Sheet1");
    // The sheet has 4 rows (header plus 3 data rows) across 5 columns, minus the 3 blank pic
    // cells, which gives at least 17 cells.
    EXPECT_GE(sheets[0].toObject()["cells"].toArray().size(), 5 * 4 - 3);
}

TEST(SpreadsheetExport, FullSheetsContinueOnTheNextWithTheHeader)
{
    if (PythonWorkbookReader::interpreterWith("xlrd").isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed";
    MemoryTable t;
    t.setFields({FieldDef::of("n", FieldType::Integer)});
    // With the header that makes 65537 rows, one more than an xls sheet can hold. Sheet1 takes the
    // header and the values 0 to 65534, so Sheet2 holds only a repeated header and the value
    // 65535.
    for (int i = 0; i < 65536; ++i)
        t.setInt(t.appendRow(), 0, i);
    QTemporaryDir dir;
    XlsWorkbookWriter workbook;
    const QString file = dir.filePath("two.xls");
    ASSERT_TRUE(SpreadsheetExportWriter().write(t, file, workbook).ok());
    QString error;
    const auto books = PythonWorkbookReader::read("xls-values", {file}, &error);
    ASSERT_TRUE(books) << error.toStdString();
    const QJsonArray sheets = (*books)[0].toObject()["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[1].toObject()["name"].toString(), "Sheet2");
    const QJsonArray second = sheets[1].toObject()["cells"].toArray();
    // Exactly two cells, the repeated caption and the last value, show that no other row spilled
    // over.
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0].toArray()[3].toString(), "n");
    EXPECT_DOUBLE_EQ(second[1].toArray()[3].toDouble(), 65535.0);
}

TEST(SpreadsheetExport, AnXlsxSaveMovesTheProgressOnAndCanBeCancelled)
{
    MemoryTable t;
    t.setFields({FieldDef::of("text", FieldType::WideString, 40)});
    // Each row's text differs (i times 7919), so the xlsx contents do not collapse to one repeated
    // string.
    for (int i = 0; i < 20000; ++i)
        t.setText(t.appendRow(), 0,
                  QStringLiteral("row %1 of a sheet worth deflating").arg(i * 7919));
    QTemporaryDir dir;
    const QString file = dir.filePath("out.xlsx");

    // Cancelled while the file is written: no file, a cancel and not a failure.
    {
        XlsxWorkbookWriter workbook;
        const ExportOutcome outcome = SpreadsheetExportWriter().write(
            t, file, workbook, [&](qint64 done, qint64) { return done <= t.rowCount(); });
        EXPECT_EQ(outcome.status, ExportOutcome::Status::Canceled);
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    // Run to the end: after the cells the bar goes on through the writing, never back.
    std::vector<qint64> seen;
    qint64 total = 0;
    XlsxWorkbookWriter workbook;
    ASSERT_TRUE(SpreadsheetExportWriter()
                    .write(t, file, workbook,
                           [&](qint64 done, qint64 all) {
                               seen.push_back(done);
                               total = all;
                               return true;
                           })
                    .ok());
    // The reported total counts more steps than there are rows, so saving the file has its own
    // span after the cell rows.
    EXPECT_GT(total, t.rowCount()) << "the writing has its share of the bar";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(std::count_if(seen.begin(), seen.end(),
                            [&](qint64 done) { return done > t.rowCount() && done < total; }),
              1)
        << "the writing reports as it goes";
    // The last report reaches the total exactly, so the progress finishes full.
    EXPECT_EQ(seen.back(), total);
    EXPECT_TRUE(QFileInfo::exists(file));
}

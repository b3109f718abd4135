// Every export writer writes beside the file the user chose and replaces it only when the new
// file is complete: a cancel or a failure (here a full disk) leaves the old file byte for byte
// and no temporary file next to it.

#include "output/data_set_exporter.h"
#include "output/export_fixture.h"
#include "support/file_size_limit.h"
#include "support/folder_state.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Pairs an export format with the file name the test plants beforehand.
struct Format {
    ExportFormat format;
    const char *fileName;
};

// One entry for each of the five writers under test.
const Format kFormats[] = {
    {ExportFormat::Text, "keep.txt"},  {ExportFormat::Html, "keep.html"},
    {ExportFormat::Xml, "keep.xml"},   {ExportFormat::Xls, "keep.xls"},
    {ExportFormat::Xlsx, "keep.xlsx"},
};

/// 20,000 rows of a number and a text: several progress calls and far more than a few KB in
/// every format.
MemoryTable longTable()
{
    MemoryTable t;
    t.setFields({FieldDef::of("n", FieldType::Integer), FieldDef::of("s", FieldType::String, 40)});
    // With 20,000 rows the writer reports progress several times, and the output outgrows the 16
    // KiB limit used below.
    for (int i = 0; i < 20000; ++i) {
        const qsizetype r = t.appendRow();
        t.setInt(r, 0, i);
        t.setText(r, 1, QStringLiteral("row %1 of the long table").arg(i));
    }
    return t;
}

// Points the export at the entry's file name inside the given temporary folder.
ExportSettings settingsFor(const Format &f, const QTemporaryDir &dir)
{
    ExportSettings s;
    s.format = f.format;
    s.fileName = dir.filePath(QString::fromLatin1(f.fileName));
    return s;
}

// Each test writes this file first and checks it afterwards byte for byte.
const QByteArray kOldBytes = "the user's old file, not to be lost\r\n";

TEST(ExportReplacesOnlyWhenComplete, ACancelledExportLeavesTheOldFile)
{
    const MemoryTable table = longTable();
    for (const Format &f : kFormats) {
        QTemporaryDir dir;
        const ExportSettings s = settingsFor(f, dir);
        ASSERT_TRUE(putBytes(s.fileName, kOldBytes));
        int calls = 0;
        const ExportOutcome outcome =
            DataSetExporter().exportDataSet(table, s, [&](qint64, qint64) { return ++calls < 2; });
        EXPECT_EQ(outcome.status, ExportOutcome::Status::Canceled) << f.fileName;
        EXPECT_EQ(bytesOf(s.fileName), kOldBytes) << f.fileName;
        // entriesOf lists the folder; finding only the target name means the half-written
        // temporary file was removed.
        EXPECT_EQ(entriesOf(dir.path()), QStringList{f.fileName}) << "no temporary file left";
    }
}

TEST(ExportReplacesOnlyWhenComplete, AFailedExportLeavesTheOldFile)
{
    const MemoryTable table = longTable();
    for (const Format &f : kFormats) {
        QTemporaryDir dir;
        const ExportSettings s = settingsFor(f, dir);
        ASSERT_TRUE(putBytes(s.fileName, kOldBytes));
        ExportOutcome outcome;
        {
            // Caps file size at 16 KiB while in scope to stand for a full disk. If the limit could
            // not be set, the test stops rather than pass without a failure. The braces end the
            // cap before the second export.
            const FileSizeLimit diskFull(16 * 1024);
            ASSERT_TRUE(diskFull.active());
            outcome = DataSetExporter().exportDataSet(table, s, {});
        }
        EXPECT_EQ(outcome.status, ExportOutcome::Status::Failed) << f.fileName;
        EXPECT_FALSE(outcome.errorText.isEmpty()) << f.fileName;
        EXPECT_EQ(bytesOf(s.fileName), kOldBytes) << f.fileName;
        EXPECT_EQ(entriesOf(dir.path()), QStringList{f.fileName}) << "no temporary file left";

        // The same export with room to write replaces the file.
        ASSERT_TRUE(DataSetExporter().exportDataSet(table, s, {}).ok()) << f.fileName;
        // The replacing file is larger than the earlier 16 KiB cap, so it could not have been
        // written under it.
        EXPECT_GT(bytesOf(s.fileName).size(), 16 * 1024) << f.fileName;
        EXPECT_EQ(entriesOf(dir.path()), QStringList{f.fileName});
    }
}

TEST(ExportReplacesOnlyWhenComplete, HtmlPicturesAreReplacedTogetherWithThePage)
{
    // A 3 x 2 image is saved as BMP into memory and stored in a Graphic column.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    MemoryTable t;
    t.setFields({FieldDef::of("n", FieldType::Integer), FieldDef::of("pic", FieldType::Graphic)});
    // 10,000 rows keep the page long enough to reach a progress call, while only the first two
    // rows carry a picture.
    for (int i = 0; i < 10000; ++i) {
        const qsizetype r = t.appendRow();
        t.setInt(r, 0, i);
        if (i < 2)
            t.setBytes(r, 1, bmp);
    }
    QTemporaryDir dir;
    ExportSettings s;
    s.format = ExportFormat::Html;
    s.fileName = dir.filePath(QStringLiteral("page.html"));
    // img1.png is the picture file the page would write beside itself; an old one is planted to
    // see whether a cancel touches it.
    const QString picture = dir.filePath(QStringLiteral("img1.png"));
    ASSERT_TRUE(putBytes(s.fileName, kOldBytes));
    ASSERT_TRUE(putBytes(picture, "old picture"));

    const ExportOutcome canceled =
        DataSetExporter().exportDataSet(t, s, [](qint64, qint64) { return false; });
    EXPECT_EQ(canceled.status, ExportOutcome::Status::Canceled);
    EXPECT_EQ(bytesOf(s.fileName), kOldBytes);
    EXPECT_EQ(bytesOf(picture), "old picture") << "the old page still shows its own picture";
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"img1.png", "page.html"}));

    ASSERT_TRUE(DataSetExporter().exportDataSet(t, s, {}).ok());
    // After a complete export img1.png holds the new 3 x 2 picture, and img2.png holds the second
    // row's.
    EXPECT_EQ(QImage(picture).size(), QSize(3, 2));
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"img1.png", "img2.png", "page.html"}));
}

} // namespace

#include "output/data_set_exporter.h"
#include "output/export_fixture.h"
#include "output/text_export_writer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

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
                                        u"pear;3;$1,234.50;3/1/2014 13:05:09;True;0.25\r\n"));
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
              qs(u"name \tqty\tprice    \twhen             \tok   \tratio\r\n"
                 u"apple\t   \t-$0.50   \t                 \tFalse\t1E+20\r\n"
                 u"pear \t3  \t$1,234.50\t3/1/2014 13:05:09\tTrue \t0.25 \r\n"));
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
    EXPECT_TRUE(readUtf16LeFile(file).startsWith(u"a\r\n0\r\n1\r\n")) << "partial file is kept";

    const ExportOutcome failed =
        TextExportWriter().write(t, dir.filePath("missing/out.txt"), QLatin1Char('\t'), false);
    EXPECT_EQ(failed.status, ExportOutcome::Status::Failed);
    EXPECT_TRUE(failed.userMessage().startsWith(u"Error in data export.: "));
    EXPECT_FALSE(failed.errorText.isEmpty());
}

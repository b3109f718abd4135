/*
 * Tests the three stages of printing a data set. The cross tab picks the printed columns and their
 * texts, the layout measures the columns and cuts the table into pages, and the renderer draws
 * pages into an image or a PDF. Each test builds a MemoryTable, wraps it in a ReportCrossTab and
 * prepares a ReportLayout over it with some ReportSettings. Where drawing is checked, both go to a
 * ReportRenderer. The PDF tests read the pages back with pdftotext and are skipped when it is
 * missing.
 */
#include "output/report_cross_tab.h"
#include "output/report_layout.h"
#include "output/report_renderer.h"

#include "output/color_identifiers.h"

#include "core/memory_table.h"
#include "output/export_fixture.h"
#include "support/external_tool.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Column indexes of sampleTable's fields in the order they are set, from 0 for the identifier to 7
// for raw, which Bytes names.
enum Field { Id, Name, Memo, Pic, Code, Hidden, Alias, Bytes };

/// Rows pear, apple, fig in append order; "alias" has the display label "name" and so shares
/// a column with it; "hidden" is not visible; the identifier is visible but never printed.
MemoryTable sampleTable()
{
    MemoryTable t;
    FieldDef hidden = FieldDef::of("hidden", FieldType::String, 10);
    hidden.visible = false;
    FieldDef alias = FieldDef::of("alias", FieldType::String, 10);
    alias.displayLabel = QStringLiteral("name");
    // The identifier comes first, so the named columns start at index 1.
    t.setFields({FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc),
                 FieldDef::of("name", FieldType::String, 20), FieldDef::of("memo", FieldType::Memo),
                 FieldDef::of("pic", FieldType::Graphic), FieldDef::of("code", FieldType::Integer),
                 hidden, alias, FieldDef::of("raw", FieldType::VarBytes)});
    const char *names[] = {"pear", "apple", "fig"};
    for (int i = 0; i < 3; ++i) {
        const qsizetype r = t.appendRow();
        t.setText(r, Name, QString::fromLatin1(names[i]));
        t.setText(r, Memo, QStringLiteral("memo of %1\r\nsecond line").arg(names[i]));
        // Apple, row 1, gets no picture bytes.
        if (i != 1)
            t.setBytes(r, Pic, QByteArray("\x89PNG"));
        t.setInt(r, Code, 10 * (i + 1));
        t.setText(r, Hidden, QStringLiteral("secret"));
        t.setText(r, Alias, QStringLiteral("alias %1").arg(i));
        t.setBytes(r, Bytes, QByteArray(3, 'x'));
    }
    return t;
}

QStringList row(const ReportCrossTab &x, qsizetype r)
{
    // The cellText of each column of row r, as one list to compare.
    QStringList out;
    for (int c = 0; c < x.columnCount(); ++c)
        out << x.cellText(r, c);
    return out;
}

TEST(ReportCrossTab, TakesVisibleFieldsInFieldOrderAndSharesColumnsByLabel)
{
    const MemoryTable t = sampleTable();
    const ReportCrossTab x(t);
    QStringList headers;
    for (int c = 0; c < x.columnCount(); ++c)
        headers << x.headerText(c);
    // Five columns: the identifier and the hidden field are left out, and alias joins name.
    EXPECT_EQ(headers, QStringList({"name", "memo", "pic", "code", "raw"}));
    ASSERT_EQ(x.rowCount(), 3);
    // The later field with the shared label is the one the cell keeps; a picture prints as
    // "(blob)" even when empty, a memo as its text, other bytes as the grid shows them.
    EXPECT_EQ(row(x, 0),
              QStringList({"alias 0", "memo of pear\r\nsecond line", "(blob)", "10", "(3 bytes)"}));
    // Apple's picture was never set, yet it still prints as "(blob)".
    EXPECT_EQ(row(x, 1).at(2), "(blob)");
    // drawnText turns the memo's CR LF into two spaces, while cellText keeps it.
    EXPECT_EQ(x.drawnText(0, 1), "memo of pear  second line");
}

TEST(ReportCrossTab, RowsFollowTheGridsCurrentOrder)
{
    MemoryTable t = sampleTable();
    // The table is sorted by code, descending; the cross tab reads rows in that order, and its
    // column 3 is code.
    t.sort(Code, false);
    const ReportCrossTab x(t);
    EXPECT_EQ(x.cellText(0, 3), "30");
    EXPECT_EQ(x.cellText(1, 3), "20");
    EXPECT_EQ(x.cellText(2, 3), "10");
}

TEST(ReportCrossTab, ATableWithoutRowsAddsNothing)
{
    MemoryTable t = sampleTable();
    t.clearRows();
    const ReportCrossTab x(t);
    // With no rows the cross tab has no columns either.
    EXPECT_TRUE(x.isEmpty());
    EXPECT_EQ(x.columnCount(), 0);
    ReportLayout layout(x, ReportSettings::defaults());
    ASSERT_TRUE(layout.prepare());
    // The layout still makes one page, which holds only the footer.
    EXPECT_EQ(layout.pageCount(), 1);
    EXPECT_FALSE(layout.page(0).hasTable()) << "only the footer is printed";
}

/// `columns` integer columns "c1".. of `rows` rows, cell (r, c) = r * 100 + c.
MemoryTable wideTable(int columns, int rows)
{
    MemoryTable t;
    std::vector<FieldDef> fields{FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)};
    // Field c sits at index c, because index 0 is the identifier.
    for (int c = 1; c <= columns; ++c)
        fields.push_back(FieldDef::of(QStringLiteral("column_%1").arg(c), FieldType::Integer));
    t.setFields(fields);
    for (int r = 0; r < rows; ++r) {
        const qsizetype row = t.appendRow();
        for (int c = 1; c <= columns; ++c)
            t.setInt(row, c, r * 100 + c);
    }
    return t;
}

TEST(ReportLayout, AWideTablePrintsAcrossThenDown)
{
    const MemoryTable t = wideTable(30, 100);
    const ReportCrossTab x(t);
    ReportSettings settings = ReportSettings::defaults();
    settings.landscapeOrientation = false;
    ReportLayout layout(x, settings);
    ASSERT_TRUE(layout.prepare());
    const int blocks = layout.columnBlockCount();
    ASSERT_GT(blocks, 1) << "30 columns do not fit one portrait page";
    // Row blocks are rounded up: ceil(100 / rowsPerPage), for example 3 when 40 rows fit a page.
    const qsizetype rowBlocks = (100 + layout.rowsPerPage() - 1) / layout.rowsPerPage();
    ASSERT_GT(rowBlocks, 1);
    ASSERT_EQ(layout.pageCount(), rowBlocks * blocks);

    std::set<std::pair<qsizetype, int>> seen;
    for (int p = 0; p < layout.pageCount(); ++p) {
        const ReportPage page = layout.page(p);
        SCOPED_TRACE(p);
        // Across first: the column blocks of one row block follow one another.
        EXPECT_EQ(page.firstRow, (p / blocks) * layout.rowsPerPage());
        EXPECT_EQ(page.firstColumn == 0, p % blocks == 0);
        qreal width = 0;
        for (int c = page.firstColumn; c < page.columnEnd; ++c)
            width += layout.columnWidth(c);
        // The page's columns fit the table width, and the header plus its rows fit the table
        // height.
        EXPECT_LE(width, layout.tableRect().width());
        EXPECT_LE(layout.tableRect().top() + layout.headerHeight() +
                      (page.rowEnd - page.firstRow) * layout.rowHeight(),
                  layout.tableRect().bottom());
        seen.insert({page.firstRow, page.firstColumn});
    }
    // Every pair of first row and first column appears once, so no part of the table is printed
    // twice.
    EXPECT_EQ(seen.size(), static_cast<size_t>(layout.pageCount())) << "every part once";
    // The last page ends at the last row and at the last column.
    EXPECT_EQ(layout.page(layout.pageCount() - 1).rowEnd, 100);
    EXPECT_EQ(layout.page(layout.pageCount() - 1).columnEnd, 30);
}

TEST(ReportLayout, PagesAreA4WithTenMillimetreMarginsAndCellsKeepToTheMaximumWidth)
{
    MemoryTable t = wideTable(2, 3);
    // Replaces the two integer columns with one long string field before the row is added.
    t.setFields({FieldDef::of("long", FieldType::String, 500)});
    t.setText(t.appendRow(), 0, QString(300, QLatin1Char('W')));
    const ReportCrossTab x(t);
    ReportSettings settings = ReportSettings::defaults();
    settings.maxCellWidth = 150;
    ReportLayout layout(x, settings);
    ASSERT_TRUE(layout.prepare());
    // 300 W's measure far more than 150 px, so the column is held to maxCellWidth.
    EXPECT_DOUBLE_EQ(layout.columnWidth(0), 150.0);
    EXPECT_NEAR(layout.pageSize().width(), 1122.5, 0.1) << "landscape A4 at 96 dpi";
    EXPECT_NEAR(layout.pageSize().height(), 793.7, 0.1);
    // The margin is 10 mm × 96 / 25.4 ≈ 37.8 px on each side.
    EXPECT_NEAR(layout.printableRect().left(), 37.8, 0.1);
    EXPECT_NEAR(layout.printableRect().bottom(), 793.7 - 37.8, 0.1);
    // The footer text sits 7.56 px in from the printable left edge and 22.68 px up from its
    // bottom.
    EXPECT_NEAR(layout.footerTextRect().left(), 37.8 + 7.56, 0.1);
    EXPECT_NEAR(layout.footerTextRect().top(), 793.7 - 37.8 - 22.68, 0.1);
}

TEST(ReportLayout, PreparingCanBeCancelled)
{
    // Runs with 10000 rows and with twice kParallelRows, so the larger table is past the size at
    // which measuring is split.
    for (const int rows : {10000, int(ReportLayout::kParallelRows) * 2}) {
        SCOPED_TRACE(rows);
        const MemoryTable t = wideTable(2, rows);
        const ReportCrossTab x(t);
        ReportLayout layout(x, ReportSettings::defaults());
        int calls = 0;
        qint64 last = 0;
        // The callback gets the rows done and the total, with the done count always rising.
        // Returning false on its second call stops the preparation, and prepare returns false
        // without calling back again.
        EXPECT_FALSE(layout.prepare([&](qint64 done, qint64 total) {
            EXPECT_EQ(total, rows);
            EXPECT_GT(done, last);
            last = done;
            return ++calls < 2;
        }));
        EXPECT_EQ(calls, 2);
    }
}

TEST(ReportLayout, EachColumnIsAsWideAsItsWidestMeasuredText)
{
    // Texts whose width is not the sum of their letters' (ligatures, accents, other scripts,
    // tabs and line breaks drawn as spaces), numbers and dates; a small table and one large
    // enough to be looked at in two halves at once.
    const QString texts[] = {
        QStringLiteral("office affiliation"),      QStringLiteral("AVAWATa"),
        QStringLiteral("iiiiiiiiiiiiiiiiiiii"),    QStringLiteral("WWWWWWWW"),
        QStringLiteral("Zoë Łódź Ångström"),       QStringLiteral("漢字かな交じり文"),
        QStringLiteral("tab\there\r\nand\nthere"), QString()};
    for (const qsizetype rows : {qsizetype(400), ReportLayout::kParallelRows + 99}) {
        SCOPED_TRACE(rows);
        MemoryTable t;
        t.setFields({FieldDef::of("text", FieldType::WideString, 40),
                     FieldDef::of("memo", FieldType::WideMemo),
                     FieldDef::of("n", FieldType::LargeInt), FieldDef::of("x", FieldType::Float),
                     FieldDef::of("at", FieldType::DateTime)});
        for (qsizetype r = 0; r < rows; ++r) {
            const qsizetype row = t.appendRow();
            // Cycles through the eight sample texts. Column 0 holds each cut to 1 to 20
            // characters, and the memo pads it with r % 7 f's and an i, so the ligature pairs
            // vary.
            const QString &text = texts[r % std::size(texts)];
            t.setText(row, 0, text.left(1 + r % 20));
            t.setText(row, 1, text + QString(r % 7, QLatin1Char('f')) + QStringLiteral("i"));
            // The sign alternates with r and the size grows with r³, so the number texts differ in
            // length.
            t.setInt(row, 2, qint64(r) * r * r * 104729 * (r % 2 ? -1 : 1));
            // Every third row is tiny and the others large, giving floats with very different
            // texts.
            t.setFloat(row, 3, r / 7.0 * (r % 3 ? 1e5 : 1e-5));
            // Each row is one day and 123 ms later than the one before.
            t.setDateTimeMsecs(row, 4, 1'400'000'000'000LL + qint64(r) * 86'400'123LL);
        }
        const ReportCrossTab x(t);
        ReportSettings settings = ReportSettings::defaults();
        // The largest allowed maximum, so the widths are seldom held to it.
        settings.maxCellWidth = ReportSettings::kMaxCellWidth;
        ReportLayout layout(x, settings);
        ASSERT_TRUE(layout.prepare());
        const QFontMetricsF metrics(layout.cellFont());
        for (int c = 0; c < x.columnCount(); ++c) {
            qreal widest = metrics.horizontalAdvance(x.headerText(c));
            for (qsizetype r = 0; r < x.rowCount(); ++r)
                widest = std::max(widest, metrics.horizontalAdvance(x.drawnText(r, c)));
            // The width is the widest header or drawn text rounded up, plus a gap on each side. A
            // widest text of 57.3 px gives 58 + 2 × kCellGap, which is then held to maxCellWidth.
            const qreal wanted = std::ceil(widest) + 2 * ReportLayout::kCellGap;
            EXPECT_DOUBLE_EQ(layout.columnWidth(c), std::min<qreal>(wanted, settings.maxCellWidth))
                << x.headerText(c).toStdString();
        }
    }
}

/// Page 0 of the table drawn into an image at report pixels.
QImage drawFirstPage(const MemoryTable &table, const ReportSettings &settings,
                     ReportLayout **layoutOut = nullptr)
{
    // Static, so the layout handed out through layoutOut stays alive after return; each call
    // replaces both, so a pointer from an earlier call no longer holds.
    static std::unique_ptr<ReportCrossTab> crossTab;
    static std::unique_ptr<ReportLayout> layout;
    crossTab = std::make_unique<ReportCrossTab>(table);
    layout = std::make_unique<ReportLayout>(*crossTab, settings);
    EXPECT_TRUE(layout->prepare());
    // The image has the page size in report pixels and starts white, as the paper would.
    QImage image(layout->pageSize().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The painter's scope ends before the image is returned, so the drawing is finished.
        ReportRenderer(*crossTab, *layout).drawPage(painter, 0);
    }
    if (layoutOut)
        *layoutOut = layout.get();
    return image;
}

TEST(ReportRenderer, PaintsHeadersCellsAndFramesInTheChosenColours)
{
    ReportSettings settings = ReportSettings::defaults();
    settings.headerBGColor = ColorIdentifiers::fromColor(QColor(10, 200, 30));
    settings.bgColor = ColorIdentifiers::fromColor(QColor(250, 220, 40));
    ReportLayout *layout = nullptr;
    const QImage image = drawFirstPage(wideTable(2, 3), settings, &layout);
    const QRectF table = layout->tableRect();
    // Just inside the first cell's frame, above/below its text line.
    const QPoint inHeader(qRound(table.left()) + 2, qRound(table.top()) + 2);
    const QPoint inCell(qRound(table.left()) + 2, qRound(table.top() + layout->rowHeight()) + 2);
    // The middle of column 0, on the line two row heights below the table top.
    const QPoint onFrame(qRound(table.left() + layout->columnWidth(0) / 2),
                         qRound(table.top() + 2 * layout->rowHeight()));
    EXPECT_EQ(image.pixelColor(inHeader), QColor(10, 200, 30));
    EXPECT_EQ(image.pixelColor(inCell), QColor(250, 220, 40));
    bool frame = false; // a one-pixel line at a fractional position: one of three rows
    for (int dy = -1; dy <= 1; ++dy)
        frame = frame || image.pixelColor(onFrame + QPoint(0, dy)) == QColor(192, 192, 192);
    EXPECT_TRUE(frame);
    // 3 px past the right edge of the two columns.
    const QPoint beyond(qRound(table.left() + layout->columnWidth(0) + layout->columnWidth(1)) + 3,
                        qRound(table.top()) + 2);
    EXPECT_EQ(image.pixelColor(beyond), QColor(Qt::white)) << "nothing right of the table";
}

TEST(ReportRenderer, TextWiderThanTheMaximumIsCutOffAtItsCell)
{
    MemoryTable t;
    t.setFields(
        {FieldDef::of("long", FieldType::String, 500), FieldDef::of("next", FieldType::String, 5)});
    const qsizetype r = t.appendRow();
    t.setText(r, 0, QString(200, QLatin1Char('W')));
    ReportSettings settings = ReportSettings::defaults();
    settings.maxCellWidth = 60;
    settings.bgColor = ColorIdentifiers::fromColor(QColor(250, 220, 40));
    ReportLayout *layout = nullptr;
    const QImage image = drawFirstPage(t, settings, &layout);
    // Column 0 holds 200 W's, far wider than 60, and is marked clipped; the short column is not.
    ASSERT_TRUE(layout->isColumnClipped(0));
    ASSERT_FALSE(layout->isColumnClipped(1));
    // The second cell of the data row holds no text: only its ground shows.
    const QRectF table = layout->tableRect();
    const int top = qRound(table.top() + layout->rowHeight()) + 1;
    const int left = qRound(table.left() + layout->columnWidth(0)) + 1;
    // Every pixel inside the second cell's frame, 1 px in from each side, must be the cell ground:
    // none of the first cell's text crossed over.
    for (int y = top; y < top + layout->rowHeight() - 2; ++y) {
        for (int x = left; x < left + layout->columnWidth(1) - 2; ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(250, 220, 40)) << x << "," << y;
    }
}

bool hasNumber(const QString &text, int number)
{
    // Word boundaries make 102 match only as a whole number, not inside 1102 or 1020.
    return text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(number)));
}

class ReportPdfTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Looked up once per test; GTEST_SKIP in SetUp skips the test body.
        pdftotext = ExternalTool::find(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }

    /// Renders the table to a PDF and returns the text of every page.
    QStringList renderPages(const MemoryTable &table, const ReportSettings &settings)
    {
        // A new cross tab and layout on each call, prepared before the writer's page is known.
        const ReportCrossTab x(table);
        ReportLayout layout(x, settings);
        EXPECT_TRUE(layout.prepare());
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        {
            QPdfWriter pdf(file);
            pdf.setResolution(300);
            ReportRenderer::setUpPage(pdf, settings.landscapeOrientation);
            // Recuts the pages for the writer's page size before they are rendered; the page count
            // read below is the one after it.
            layout.paginate(ReportRenderer::pageSizeOf(pdf));
            // The writer's scope ends here, which finishes the file before pdftotext reads it.
            EXPECT_TRUE(ReportRenderer(x, layout).render(pdf));
        }
        QStringList pages;
        for (int p = 1; p <= layout.pageCount(); ++p) {
            // -f and -l limit pdftotext to page p, so each list entry is one page's text.
            const ExternalTool::Run run = ExternalTool::run(
                pdftotext, {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(p),
                            QStringLiteral("-l"), QString::number(p), file, QStringLiteral("-")});
            EXPECT_EQ(run.exitCode, 0) << run.err.constData();
            pages << QString::fromUtf8(run.out);
        }
        return pages;
    }

    QString pdftotext;
    QTemporaryDir dir;
};

TEST_F(ReportPdfTest, ADataSetPrintsItsCellsAndThePageNumber)
{
    MemoryTable t = sampleTable();
    t.sort(Code, false);
    const QStringList pages = renderPages(t, ReportSettings::defaults());
    // The three sample rows fit on one landscape page.
    ASSERT_EQ(pages.size(), 1);
    const QString &text = pages[0];
    for (const char *expected : {"name", "memo", "pic", "code", "raw", "alias 2", "(blob)",
                                 "memo of fig", "second line", "(3 bytes)"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n"
                                                            << text.toStdString();
    EXPECT_FALSE(text.contains("secret"));
    EXPECT_FALSE(text.contains("SQLROWSUNIQUEIDENTIFIER"));
    // No line starts with a name value, because the shared name column prints the alias.
    EXPECT_FALSE(text.contains(
        QRegularExpression("^\\s*(pear|apple|fig)", QRegularExpression::MultilineOption)))
        << "the shared column shows the alias";
    // Sorted descending by code, 30 comes before 20 and 20 before 10 in the text.
    EXPECT_LT(text.indexOf("30"), text.indexOf("20")) << "descending order";
    EXPECT_LT(text.indexOf("20"), text.indexOf("10"));
    // The last line of the page is its page number.
    EXPECT_EQ(text.trimmed().split('\n').last().trimmed(), "1") << "footer";
}

TEST_F(ReportPdfTest, WidePagesFollowAcrossThenDown)
{
    ReportSettings settings = ReportSettings::defaults();
    settings.landscapeOrientation = false;
    const MemoryTable t = wideTable(30, 80);
    const QStringList pages = renderPages(t, settings);
    // At least two column blocks over at least two row blocks.
    ASSERT_GE(pages.size(), 4);
    // Page 1: first columns, first rows; page 2: later columns, the same rows.
    EXPECT_TRUE(pages[0].contains("column_1 ")) << pages[0].toStdString();
    // Row r, column c holds r × 100 + c, so 102 is row 1, column 2.
    EXPECT_TRUE(hasNumber(pages[0], 102)) << "row 1, column 2";
    EXPECT_FALSE(hasNumber(pages[0], 130)) << "row 1, column 30";
    EXPECT_FALSE(pages[0].contains("column_30"));
    EXPECT_FALSE(pages[1].contains("column_1 "));
    EXPECT_TRUE(pages.join("").contains("column_30"));
    EXPECT_TRUE(hasNumber(pages.join(""), 130));
    // 7901 is row 79, column 1, the last row. Pages 1 and 2 are the first row block's first two
    // column blocks, so it comes later.
    EXPECT_FALSE(hasNumber(pages[0], 7901)) << "the last row comes later";
    EXPECT_FALSE(hasNumber(pages[1], 7901));
    for (int p = 0; p < pages.size(); ++p)
        EXPECT_EQ(pages[p].trimmed().split('\n').last().trimmed(), QString::number(p + 1));
}

TEST_F(ReportPdfTest, AnEmptyDataSetPrintsOnlyTheFooter)
{
    MemoryTable t = sampleTable();
    t.clearRows();
    const QStringList pages = renderPages(t, ReportSettings::defaults());
    ASSERT_EQ(pages.size(), 1);
    // Nothing but the page number 1.
    EXPECT_EQ(pages[0].trimmed(), "1");
}

// A value wider than the largest cell prints cut with an ellipsis; a shorter number or a time
// without its seconds would read as another value.
TEST_F(ReportPdfTest, CutValuesEndInAnEllipsisAndNeverShowAnotherValue)
{
    MemoryTable t;
    t.setFields({FieldDef::of("big", FieldType::LargeInt),
                 FieldDef::of("when", FieldType::DateTime),
                 FieldDef::of("short", FieldType::Integer)});
    const qsizetype r = t.appendRow();
    t.setInt(r, 0, 9007199254740993);
    t.setDateTime(r, 1, QDateTime(QDate(2014, 3, 1), QTime(13, 5, 9), Qt::UTC));
    t.setInt(r, 2, 42);
    ReportSettings settings = ReportSettings::defaults();
    settings.maxCellWidth = 100; // room for about 11 characters of 10-point text
    const QStringList pages = renderPages(t, settings);
    ASSERT_EQ(pages.size(), 1);
    const QString &text = pages[0];
    // Matches the printed start of the big number with any digits after it, and an optional
    // ellipsis as group 1.
    const QRegularExpression number(QStringLiteral("9007\\d*(\u2026)?"));
    const QRegularExpressionMatch big = number.match(text);
    ASSERT_TRUE(big.hasMatch()) << text.toStdString();
    // The printed text must differ from the full value and end in the ellipsis, so a cut never
    // reads as a shorter number.
    EXPECT_TRUE(big.captured(0) != "9007199254740993" && big.hasCaptured(1))
        << big.captured(0).toStdString();
    // The date followed by any digits, spaces or colons, then an optional ellipsis as group 1.
    const QRegularExpression when(QStringLiteral("2014-03-01[ 0-9:]*(\u2026)?"));
    const QRegularExpressionMatch time = when.match(text);
    ASSERT_TRUE(time.hasMatch()) << text.toStdString();
    // The match must end in the ellipsis, so a cut time always shows that it was cut.
    EXPECT_TRUE(time.hasCaptured(1)) << time.captured(0).toStdString();
    EXPECT_TRUE(hasNumber(text, 42)) << "a value that fits prints whole";
}

} // namespace

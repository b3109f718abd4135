/*
 * Tests the chart pipeline under the dialog. ChartBuilder turns a MemoryTable and the shown rows
 * from ColumnProfiler::shownRows into ChartData, ChartRenderer chooses axis steps, and
 * ChartFileWriter saves the data to a PNG or SVG path. A sales table with NULL amounts in every
 * 7th row drives the histogram, bar and line cases. When python3 is found, an outside parser also
 * reads the SVG.
 */
#include "core/memory_table.h"
#include "query/chart_builder.h"
#include "query/chart_file_writer.h"
#include "query/chart_renderer.h"
#include "query/column_profiler.h"
#include "support/external_tool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace rowcrate;
using test::ExternalTool;

namespace
{

/// city (text), amount (float), day (date); amount is NULL in every 7th row.
MemoryTable sales(int rows)
{
    // Row i gets amount i * 1.5 unless i % 7 == 6, and a day cycling through 30 consecutive days;
    // city names are unique.
    MemoryTable t;
    t.setFields({FieldDef::of("city", FieldType::String, 20),
                 FieldDef::of("amount", FieldType::Float), FieldDef::of("day", FieldType::Date)});
    for (int i = 0; i < rows; ++i) {
        const qsizetype r = t.appendRow();
        t.setText(r, 0, QStringLiteral("city %1").arg(i));
        if (i % 7 != 6)
            t.setFloat(r, 1, i * 1.5);
        t.setDateTime(r, 2, QDateTime(QDate(2024, 1, 1).addDays(i % 30), QTime(0, 0), Qt::UTC));
    }
    return t;
}

double total(const std::vector<double> &values)
{
    // Sums while skipping NaN, which marks a NULL or missing value in ChartData.
    double s = 0;
    for (double v : values)
        s += std::isnan(v) ? 0 : v;
    return s;
}

TEST(ChartBuilder, HistogramsBinNumbersAndDatesOnly)
{
    // Of 700 rows, 100 have i % 7 == 6 and a NULL amount, so the bins hold the other 600 and the
    // note counts the 100.
    const MemoryTable t = sales(700);
    const std::vector<uint32_t> rows = ColumnProfiler::shownRows(t);
    ChartData chart;
    ASSERT_TRUE(ChartBuilder::histogram(t, 1, rows, chart));
    EXPECT_EQ(chart.kind, ChartKind::Histogram);
    EXPECT_EQ(chart.values.size(), size_t(ColumnProfiler::kHistogramBins));
    EXPECT_EQ(total(chart.values), 600.0);
    EXPECT_EQ(chart.note, "100 NULL values left out");
    ASSERT_TRUE(ChartBuilder::histogram(t, 2, rows, chart));
    // 30 days do not fit 20 bins one day each: two whole days a bin.
    ASSERT_EQ(chart.values.size(), 15u);
    // At two days a bin, the second bin starts on the third day, and upperLabel is the last of the
    // 30 days, closing the final bin.
    EXPECT_EQ(chart.labels[1], "2024-01-03");
    EXPECT_EQ(chart.upperLabel, "2024-01-30");
    QString error;
    // city is text, so histogram refuses it and fills error.
    EXPECT_FALSE(ChartBuilder::histogram(t, 0, rows, chart, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ChartBuilder, BarsStopAndLinesThinOutAndSaySo)
{
    // 4100 rows exceed both kMaxBars and kMaxPoints, so bars keep the first 50 rows and lines take
    // one row in three.
    const MemoryTable t = sales(4100);
    const std::vector<uint32_t> rows = ColumnProfiler::shownRows(t);
    ChartData bars;
    ASSERT_TRUE(ChartBuilder::series(t, 0, 1, rows, ChartKind::Bar, bars));
    ASSERT_EQ(bars.values.size(), size_t(ChartBuilder::kMaxBars));
    EXPECT_EQ(bars.labels[3], "city 3");
    // Row 3 is city 3 with amount 3 * 1.5 = 4.5; row 6 is the first NULL amount.
    EXPECT_EQ(bars.values[3], 4.5);
    EXPECT_TRUE(std::isnan(bars.values[6])); // NULL draws nothing
    EXPECT_EQ(bars.note, QStringLiteral("The first 50 of %1 rows").arg(QLocale().toString(4100)));

    ChartData line;
    ASSERT_TRUE(ChartBuilder::series(t, 2, 1, rows, ChartKind::Line, line));
    EXPECT_LE(line.values.size(), size_t(ChartBuilder::kMaxPoints));
    EXPECT_EQ(line.labels[1], "2024-01-04"); // row 3: every third row is taken
    EXPECT_TRUE(line.note.startsWith("One row in 3 of"));

    QString error;
    // With x and y swapped the values would come from the text column, which series refuses.
    EXPECT_FALSE(ChartBuilder::series(t, 1, 0, rows, ChartKind::Bar, line, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ChartRenderer, AxisStepsAreRoundAndCoverTheRange)
{
    using V = std::vector<double>;
    // Steps are round and reach past both ends: 0..87 goes by 20 up to 100, -3..7 by 2 from -4 to
    // 8; the 0.3 case shows that steps are added in floating point, not rounded to decimals.
    EXPECT_EQ(ChartRenderer::axisSteps(0, 87), (V{0, 20, 40, 60, 80, 100}));
    EXPECT_EQ(ChartRenderer::axisSteps(-3, 7), (V{-4, -2, 0, 2, 4, 6, 8}));
    EXPECT_EQ(ChartRenderer::axisSteps(0, 0.3), (V{0, 0.1, 0.2, 0.30000000000000004}));
    const V flat = ChartRenderer::axisSteps(5, 5); // a flat series still gets an axis
    // A zero range still needs at least two steps around the value, with front at or below 5 and
    // back above it.
    ASSERT_GE(flat.size(), 2u);
    EXPECT_LE(flat.front(), 5);
    EXPECT_GT(flat.back(), 5);
}

// The PNG reads back as an image with bars in it; the SVG is well-formed XML that an outside
// parser reads, with the chart's title; a folder that does not exist leaves no file behind.
TEST(ChartFileWriter, SavesPngAndSvgThatReadBack)
{
    const MemoryTable t = sales(20);
    ChartData chart;
    // Bar chart of amount by city over all 20 rows; its title, checked in the SVG, is "amount by
    // city".
    ASSERT_TRUE(ChartBuilder::series(t, 0, 1, ColumnProfiler::shownRows(t), ChartKind::Bar, chart));
    QTemporaryDir dir;
    QString error;
    const QString png = dir.filePath("chart.png");
    ASSERT_TRUE(ChartFileWriter::save(chart, png, &error)) << error.toStdString();
    const QImage image(png);
    ASSERT_EQ(image.size(), ChartFileWriter::kDefaultSize);
    // Samples every 4th pixel in both directions and counts strongly blue ones; more than 500
    // shows that bars were drawn, not just the frame.
    int bluish = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            bluish += qBlue(image.pixel(x, y)) > 180 && qRed(image.pixel(x, y)) < 100;
    EXPECT_GT(bluish, 500);

    const QString svg = dir.filePath("chart.svg");
    ASSERT_TRUE(ChartFileWriter::save(chart, svg, &error)) << error.toStdString();
    // The script prints whether the root is an svg element in the SVG namespace, then the title
    // text.
    if (!ExternalTool::find("python3").isEmpty()) {
        const ExternalTool::Run run = ExternalTool::run(
            "python3", {"-c",
                        "import sys, xml.etree.ElementTree as ET\n"
                        "root = ET.parse(sys.argv[1]).getroot()\n"
                        "ns = '{http://www.w3.org/2000/svg}'\n"
                        "print(root.tag == ns + 'svg', root.find(ns + 'title').text)\n",
                        svg});
        EXPECT_EQ(run.out.trimmed(), "True amount by city") << run.err.toStdString();
    }

    EXPECT_FALSE(ChartFileWriter::save(chart, dir.filePath("missing/chart.png"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Only chart.png and chart.svg are among the directory's files; the failed save added none.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

} // namespace

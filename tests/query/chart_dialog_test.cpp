// Charts opened from a results grid's header menu, saved and copied through a recorder.
#include "query/widgets/chart_dialog.h"

#include "query/data_set_table_model.h"
#include "query/widgets/chart_output.h"
#include "query/widgets/results_view.h"
#include "support/query_fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Records what the dialog sends out instead of showing it: saveFileName keeps the suggested name
// and returns answer, which a test sets before clicking Save, and the copy and error calls keep
// what they receive.
class RecordingChartOutput : public ChartOutput
{
  public:
    QString saveFileName(QWidget *, const QString &suggested) override
    {
        suggestions << suggested;
        return answer;
    }
    void copyImage(const QImage &image) override { copied << image; }
    void showError(QWidget *, const QString &text) override { errors << text; }

    QString answer;
    QStringList suggestions;
    QList<QImage> copied;
    QStringList errors;
};

class ChartDialogTest : public ::testing::Test
{
  protected:
    // Loads the sample package table into a shown and exposed ResultsView, so header geometry and
    // the popup menu work before any chart is opened.
    ChartDialogTest()
    {
        view.resize(900, 400);
        EXPECT_TRUE(view.loadFromPackageTable(samplePackageTable(), {}, {}));
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    /// "Chart..." from the header menu of a field's column; the window it opened.
    ChartDialog *chartFromHeader(int field)
    {
        // Opens the grid's header popup by sending a mouse context-menu event four pixels inside
        // the field's header section, triggers its Chart... action, and returns the newest
        // ChartDialog with the recording output attached.
        QHeaderView *header = view.grid()->horizontalHeader();
        const int column = view.model()->columnOfField(field);
        const QPoint at(header->sectionViewportPosition(column) + 4, header->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &event);
        auto *menu = view.grid()->findChild<QMenu *>(QStringLiteral("popupGridHeader"));
        EXPECT_TRUE(menu && menu->isVisible());
        if (!menu)
            return nullptr;
        for (QAction *a : menu->actions()) {
            if (a->text() == QStringLiteral("Chart..."))
                a->trigger();
        }
        menu->hide();
        // Each call opens one more dialog, so the last child is the one just opened; setOutput
        // must come before any Save or Copy click.
        const QList<ChartDialog *> open = view.findChildren<ChartDialog *>();
        EXPECT_FALSE(open.isEmpty());
        if (open.isEmpty())
            return nullptr;
        open.last()->setOutput(&output);
        return open.last();
    }
    static double sum(const ChartData &chart)
    {
        // Adds only finite values, so NaN gaps for NULL cells do not turn the total into NaN.
        double total = 0;
        for (const double v : chart.values)
            total += std::isfinite(v) ? v : 0;
        return total;
    }

    QTemporaryDir dir;
    ResultsView view;
    RecordingChartOutput output;
};

TEST_F(ChartDialogTest, TheHeaderMenuOpensAHistogramOrABarChartAndFollowsTheGrid)
{
    // Qty holds numbers, so its header opens a histogram, and the NULL row is counted in the note
    // instead of a bin.
    ChartDialog *qty = chartFromHeader(Qty);
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(qty->objectName(), "dlgChart");
    EXPECT_TRUE(qty->isVisible());
    EXPECT_EQ(qty->kind(), ChartKind::Histogram);
    EXPECT_EQ(qty->xField(), Qty);
    EXPECT_EQ(sum(qty->chart()), 3) << "three rows in the bins, the NULL in none";
    EXPECT_EQ(qty->chart().note, "1 NULL values left out");

    // Text cannot be binned: bar chart of the first number column against it, in grid order.
    ChartDialog *names = chartFromHeader(Name);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->kind(), ChartKind::Bar);
    EXPECT_EQ(names->yField(), Qty);
    EXPECT_EQ(names->chart().labels, (std::vector<QString>{"pear", "Apple", "fig", "banana"}));
    // The third label's row has a NULL Qty, so its bar is NaN rather than zero.
    EXPECT_TRUE(std::isnan(names->chart().values[2]));
    // A histogram of text fails with an error and disables Save; switching to a line chart accepts
    // the text as labels and clears the error.
    names->setKind(ChartKind::Histogram);
    EXPECT_EQ(names->errorText(), "A histogram needs a column of numbers, dates or times.");
    EXPECT_FALSE(names->findChild<QPushButton *>("btnChartSave")->isEnabled());
    names->setKind(ChartKind::Line);
    EXPECT_TRUE(names->errorText().isEmpty());

    // The grid's sort and filter reach the open charts.
    view.headerClicked(view.model()->columnOfField(Name));
    EXPECT_EQ(names->chart().labels.front(), "Apple");
    view.setFilterText(QStringLiteral("pear"));
    EXPECT_EQ(names->chart().labels, (std::vector<QString>{"pear"}));
    EXPECT_EQ(sum(qty->chart()), 1) << "pear's row is the only one left";
    EXPECT_TRUE(qty->chart().note.isEmpty());
}

TEST_F(ChartDialogTest, SavesPngAndSvgAndCopiesAPicture)
{
    ChartDialog *chart = chartFromHeader(Price);
    ASSERT_NE(chart, nullptr);

    // answer is the path the recorder returns; the name suggested to the user must end with the
    // field name and .png.
    output.answer = dir.filePath("price.png");
    chart->findChild<QPushButton *>("btnChartSave")->click();
    ASSERT_EQ(output.suggestions.size(), 1);
    EXPECT_TRUE(output.suggestions[0].endsWith("price.png")) << output.suggestions[0].toStdString();
    // The PNG reads back at 800 by 500 with a white corner pixel, so the background is painted.
    const QImage png(output.answer);
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(800, 500));
    EXPECT_EQ(png.pixelColor(2, 2), QColor(Qt::white));

    output.answer = dir.filePath("price.svg");
    chart->findChild<QPushButton *>("btnChartSave")->click();
    QFile svg(output.answer);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    // Keeps the first element's name as root and collects the trimmed content of each text
    // element.
    QXmlStreamReader xml(&svg);
    QString root;
    QStringList texts;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (root.isEmpty())
            root = xml.name().toString();
        if (xml.name() == QLatin1String("text"))
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(root, "svg");
    EXPECT_TRUE(texts.contains("price")) << "the drawn title: " << texts.join('|').toStdString();

    // Copy hands an 800 by 500 picture to the output instead of the clipboard.
    chart->findChild<QPushButton *>("btnChartCopy")->click();
    ASSERT_EQ(output.copied.size(), 1);
    EXPECT_EQ(output.copied[0].size(), QSize(800, 500));

    // A file that cannot be written is reported and leaves nothing behind.
    output.answer = dir.filePath("missing/price.png");
    // That folder does not exist in the temporary directory, so the save fails and is reported
    // through showError.
    chart->findChild<QPushButton *>("btnChartSave")->click();
    ASSERT_EQ(output.errors.size(), 1);
    EXPECT_FALSE(output.errors[0].isEmpty());
    EXPECT_FALSE(QFile::exists(output.answer));
}

} // namespace

// NULL cells shown as a grey italic "NULL" when `Settings\ShowNullMarker` is 1, and as empty
// text (the default) otherwise.

#include "query/data_set_table_model.h"
#include "query/widgets/hint_mark_delegate.h"
#include "query/widgets/results_view.h"
#include "support/query_fixtures.h"
#include "support/viewer_harness.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTableView>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

/// The delegate's style option, as the grid builds it for a cell.
struct DelegateProbe : HintMarkDelegate {
    using HintMarkDelegate::HintMarkDelegate;
    using HintMarkDelegate::initStyleOption;
};

/// Darkest luminance of a cell as the grid paints it (255: nothing drawn on white).
int darkest(ResultsView &view, int row, int field)
{
    QTableView *grid = view.grid();
    const QModelIndex index = view.model()->index(row, view.model()->columnOfField(field));
    const QRect cell = grid->visualRect(index).adjusted(2, 2, -2, -2);
    const QImage image = grid->viewport()->grab(cell).toImage();
    int least = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            least = std::min(least, qGray(image.pixel(x, y)));
    }
    return least;
}

class NullMarkerTest : public ::testing::Test
{
  protected:
    NullMarkerTest()
    {
        // Light base, dark text: the grey of the marker sits between them.
        QPalette palette = view.palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        view.setPalette(palette);
        view.resize(700, 300);
        EXPECT_TRUE(view.loadFromPackageTable(samplePackageTable(), {}, {}));
        view.grid()->clearSelection();
        view.grid()->setCurrentIndex({});
        view.show();
        QCoreApplication::processEvents();
    }
    ResultsView view;
};

TEST_F(NullMarkerTest, ANullCellShowsNothingUntilTheMarkerIsOn)
{
    // Row 2 (fig) has a NULL quantity; row 0 has 3.
    EXPECT_FALSE(view.showNullMarker());
    EXPECT_EQ(darkest(view, 2, Qty), 255) << "by default NULL looks like empty text";
    const int text = darkest(view, 0, Qty);
    EXPECT_LT(text, 100);

    view.setShowNullMarker(true);
    QCoreApplication::processEvents();
    const int marker = darkest(view, 2, Qty);
    EXPECT_LT(marker, 230) << "something is drawn";
    EXPECT_GT(marker, text) << "and in a lighter colour than the values";
    EXPECT_EQ(view.model()->index(2, view.model()->columnOfField(Qty)).data().toString(), "")
        << "the value itself stays empty (copies and filters see no text)";
}

TEST_F(NullMarkerTest, TheMarkerIsItalicInThePlaceholderColour)
{
    DelegateProbe probe;
    probe.setShowNullMarker(true);
    const QModelIndex null = view.model()->index(2, view.model()->columnOfField(Qty));
    const QModelIndex value = view.model()->index(0, view.model()->columnOfField(Qty));
    QStyleOptionViewItem option;
    option.initFrom(view.grid());
    probe.initStyleOption(&option, null);
    EXPECT_EQ(option.text, "NULL");
    EXPECT_TRUE(option.font.italic());
    EXPECT_EQ(option.palette.color(QPalette::Text),
              view.grid()->palette().color(QPalette::PlaceholderText));

    QStyleOptionViewItem plain;
    plain.initFrom(view.grid());
    probe.initStyleOption(&plain, value);
    EXPECT_EQ(plain.text, "3");
    EXPECT_FALSE(plain.font.italic());
}

class NullMarkerSettingTest : public ViewerHarness
{
};

/// Writes the key as the options dialog would, when "Options" runs.
class OptionsWritingNullMarker : public FakeCommands
{
  public:
    OptionsWritingNullMarker(SettingsStore &store, int value) : m_store(store), m_value(value) {}
    void showOptions(QWidget *) override
    {
        m_store.writeInteger(QStringLiteral("Settings\\ShowNullMarker"), m_value);
    }

  private:
    SettingsStore &m_store;
    int m_value;
};

TEST_F(NullMarkerSettingTest, QueryWindowsFollowTheSetting)
{
    store.writeInteger(QStringLiteral("Settings\\ShowNullMarker"), 1);
    start();
    QueryWindow *w = openWindow(writeTablePackage(QStringLiteral("s.rcb"), samplePackageTable()));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->dataSet(1)->view->showNullMarker());

    // Local SQL results follow it too.
    w->sqlEditorControl()->setText(QStringLiteral("SELECT qty FROM ds1"));
    w->runQuery();
    ASSERT_TRUE(w->dataSet(2));
    EXPECT_TRUE(w->dataSet(2)->view->showNullMarker());

    // Changed in the options: the open windows follow at once.
    OptionsWritingNullMarker options(store, 0);
    main->setCommands(&options);
    main->findChild<QAction *>(QStringLiteral("actOptions"))->trigger();
    EXPECT_FALSE(w->dataSet(1)->view->showNullMarker());
    EXPECT_FALSE(w->dataSet(2)->view->showNullMarker());
    main->setCommands(nullptr);
}

TEST_F(NullMarkerSettingTest, IsOffWithoutTheKey)
{
    start();
    QueryWindow *w = openWindow(writeTablePackage(QStringLiteral("s.rcb"), samplePackageTable()));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->dataSet(1)->view->showNullMarker());
}

} // namespace

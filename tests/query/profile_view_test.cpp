// The "Profile" page of a results view, driven through the view's own tabs and filter.
#include "query/widgets/profile_view.h"

#include "query/column_profile_model.h"
#include "query/widgets/chart_view.h"
#include "query/widgets/results_view.h"
#include "support/query_fixtures.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Each test gets a fresh ResultsView over the sample table, sized and shown. The Profile page's
// work starts only when its tab becomes current, so the tests drive it through the view's own tab
// widget and filter.
class ProfileViewTest : public ::testing::Test
{
  protected:
    ProfileViewTest()
    {
        view.resize(1000, 600);
        EXPECT_TRUE(view.loadFromPackageTable(samplePackageTable(), {}, {}));
        view.show();
        // The window must be mapped before the tests switch tabs and check whether the histogram
        // is visible, because a widget in an unshown window never reports itself visible.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    ProfileView *profile() const { return view.profileView(); }
    ColumnProfileModel *model() const { return profile()->profileModel(); }

    /// Shows the Profile tab (which starts the work when needed) and waits for the figures.
    void showProfile()
    {
        // The spy is created before the tab switch so that a `profiled` signal emitted during the
        // switch itself is not missed.
        QSignalSpy done(profile(), &ProfileView::profiled);
        view.pages()->setCurrentWidget(profile());
        // This waits only while work is running. If the figures were already current, no signal
        // would come and the wait would fail after 30 s.
        if (profile()->isWorking()) {
            ASSERT_TRUE(done.wait(30000));
        }
        ASSERT_FALSE(profile()->isStale());
    }
    /// The text of a figure of the line of a field.
    QString figure(int field, int column) const
    {
        // The line is found by its field rather than by its row, so the test does not depend on
        // the model's line order. A missing line returns a text that then shows in the failure
        // message.
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (model()->profileAt(row)->field == field)
                return model()->index(row, column).data().toString();
        }
        return QStringLiteral("(no line)");
    }
    // Returns -1 when the field has no line, and `index(-1, …)` then gives an invalid index whose
    // data is empty.
    int lineOf(int field) const
    {
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (model()->profileAt(row)->field == field)
                return row;
        }
        return -1;
    }

    ResultsView view;
};

TEST_F(ProfileViewTest, ListsEveryShownColumnWithItsFiguresOnceTheTabIsShown)
{
    EXPECT_TRUE(profile()->isStale()) << "nothing is worked out before the tab is shown";
    const QTabWidget *tabs = view.pages();
    EXPECT_EQ(tabs->tabText(tabs->indexOf(profile())), "Profile");
    showProfile();
    // The sample table's row-identifier field gets no line, so six shown columns give six lines.
    ASSERT_EQ(model()->rowCount(), 6) << "the row identifier is no line";

    using M = ColumnProfileModel;
    // These are worked figures over the sample's 4 rows. Qty has 1 NULL, so its share is 1 / 4 =
    // 25.0, and its three other values (3, 10 and one more) have a mean of 6.666666667, so they
    // sum to 20. The lengths of the shortest and longest names are shown in brackets.
    const struct {
        int field;
        int column;
        const char *text;
    } cases[] = {
        {Name, M::ColType, "String"},
        {Name, M::ColRows, "4"},
        {Name, M::ColDistinct, "4"},
        {Name, M::ColMinimum, "Apple"},
        {Name, M::ColMaximum, "pear"},
        {Name, M::ColShortest, "fig (3)"},
        {Name, M::ColLongest, "banana (6)"},
        {Qty, M::ColNulls, "1"},
        {Qty, M::ColNullShare, "25.0"},
        {Qty, M::ColDistinct, "3"},
        {Qty, M::ColMinimum, "3"},
        {Qty, M::ColMaximum, "10"},
        {Qty, M::ColMean, "6.666666667"},
        {Born, M::ColMinimum, "1999-12-31"},
        {Born, M::ColNulls, "1"},
        {Memo, M::ColNulls, "1"},
        {Flag, M::ColDistinct, "2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(figure(c.field, c.column), QString::fromUtf8(c.text))
            << "field " << c.field << " column " << c.column;
    // Only the numeric Qty line carries histogram counts in HistogramRole; the text Name line
    // carries an empty list.
    EXPECT_FALSE(model()
                     ->index(lineOf(Qty), M::ColHistogram)
                     .data(M::HistogramRole)
                     .value<QList<qlonglong>>()
                     .isEmpty());
    EXPECT_TRUE(model()
                    ->index(lineOf(Name), M::ColHistogram)
                    .data(M::HistogramRole)
                    .value<QList<qlonglong>>()
                    .isEmpty());
    EXPECT_EQ(profile()->statusText(), "6 columns, 4 rows");

    // The selected line shows its frequent values and its histogram drawn large.
    profile()->grid()->setCurrentIndex(model()->index(lineOf(Qty), 0));
    const QTreeWidget *values = profile()->valueList();
    ASSERT_EQ(values->topLevelItemCount(), 3);
    EXPECT_EQ(values->topLevelItem(0)->text(0), "3");
    // The share of a frequent value is taken over all 4 rows, NULL included, so the single "3"
    // gives 25.00 even though only three values are listed.
    EXPECT_EQ(values->topLevelItem(0)->text(2), "25.00");
    EXPECT_TRUE(profile()->histogram()->isVisible());
    double counted = 0;
    // The bins together hold every non-NULL quantity, 3 of the 4, because the NULL falls in no
    // bin.
    for (const double v : profile()->histogram()->chart().values)
        counted += v;
    EXPECT_EQ(counted, 3) << "the NULL is in no bin";
    profile()->grid()->setCurrentIndex(model()->index(lineOf(Name), 0));
    EXPECT_EQ(values->topLevelItemCount(), 4);
    EXPECT_FALSE(profile()->histogram()->isVisible()) << "no histogram of text";
}

// A filter change recomputes at once while the Profile tab is current. While the tab is hidden,
// the figures are only marked stale, and the work runs on the next show.
TEST_F(ProfileViewTest, FollowsTheFilterWhetherShownOrNot)
{
    showProfile();
    // Shown: a new filter works the figures out again at once.
    QSignalSpy done(profile(), &ProfileView::profiled);
    view.setFilterText(QStringLiteral("pear"));
    ASSERT_TRUE(done.wait(30000));
    // The "pear" filter leaves 1 of the 4 rows, so both the row count and the minimum come from
    // that one row.
    EXPECT_EQ(figure(Name, ColumnProfileModel::ColRows), "1");
    EXPECT_EQ(figure(Name, ColumnProfileModel::ColMinimum), "pear");
    EXPECT_EQ(profile()->statusText(), "6 columns, 1 of 4 rows (the rows the filter shows)");

    // Hidden: the figures wait until the tab is shown again.
    view.pages()->setCurrentIndex(0);
    // With page 0 current, clearing the filter must neither start work nor leave the old one-row
    // figures marked as current.
    view.setFilterText(QString());
    EXPECT_TRUE(profile()->isStale());
    EXPECT_FALSE(profile()->isWorking());
    showProfile();
    EXPECT_EQ(figure(Name, ColumnProfileModel::ColRows), "4");
    EXPECT_EQ(figure(Qty, ColumnProfileModel::ColNulls), "1");
}

TEST_F(ProfileViewTest, ANewTableWhileTheWorkRunsIsProfiledInstead)
{
    MemoryTable big;
    big.setFields({FieldDef::of("n", FieldType::Integer),
                   FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    // 400,000 rows with 5,000 distinct values make the work long enough to still be running when
    // the next line checks.
    for (int i = 0; i < 400000; ++i)
        big.setInt(big.appendRow(), 0, i % 5000);
    ASSERT_TRUE(view.loadFromPackageTable(std::move(big), {}, {}));
    view.pages()->setCurrentWidget(profile());
    ASSERT_TRUE(profile()->isWorking());
    // Loading stops the work on the old table before replacing it, and works on the new one.
    ASSERT_TRUE(view.loadFromPackageTable(samplePackageTable(), {}, {}));
    // The figures must come from the replacement sample table, with its 6 lines and 4 rows, and
    // not from the big table's single line.
    showProfile();
    EXPECT_EQ(model()->rowCount(), 6);
    EXPECT_EQ(figure(Name, ColumnProfileModel::ColRows), "4");
}

} // namespace

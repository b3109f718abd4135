/*
 * Tests LoadProgressMeter, which turns the progress of loading several data sets into a bar value
 * from 0 to kSteps. begin sets the number of data sets and clears earlier progress, and
 * setTotalRows gives the expected row count. dataSet and rows report each data set's start and the
 * rows read in it. Each case replays such calls and checks value after every step.
 */
#include "core/load_progress_meter.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace rowcrate;

namespace
{

/// One step of a load: a data set starts (position >= 0) or rows of the current one were read.
struct Step {
    int position; // -1: a rows() call
    qint64 rows;
    int value; // expected bar value after the step, of LoadProgressMeter::kSteps
};

} // namespace

TEST(LoadProgressMeter, FollowsRowsReadAgainstTheTotal)
{
    struct Case {
        const char *what;
        int dataSets;
        qint64 total;
        std::vector<Step> steps;
    };
    // With a total, the value is all rows read so far over the total, scaled to the full bar of
    // 1000 and truncated. So 65,536 of a million gives 65, 100 of 400 gives 250, and 100 + 200
    // gives 750. Without a total it is position over count, so position 1 of 4 gives 250.
    const std::vector<Case> cases = {
        {"one data set of a million rows moves with its rows",
         1,
         1'000'000,
         {{0, 0, 0}, {-1, 65'536, 65}, {-1, 500'000, 500}, {-1, 1'000'000, 1000}}},
        {"rows of earlier data sets count on",
         3,
         400,
         {{0, 0, 0}, {-1, 100, 250}, {1, 0, 250}, {-1, 200, 750}, {2, 0, 750}, {-1, 100, 1000}}},
        {"a table holding more rows than counted stops at the end",
         1,
         10,
         {{0, 0, 0}, {-1, 25, 1000}}},
        {"without a total the data sets count",
         4,
         0,
         {{0, 0, 0}, {-1, 99, 0}, {1, 0, 250}, {3, 0, 750}}},
        {"no data sets at all", 0, 0, {{-1, 10, 0}}},
        {"totals beyond what scaling can multiply",
         2,
         std::numeric_limits<qint64>::max() - 1,
         {{0, 0, 0}, {-1, std::numeric_limits<qint64>::max() / 2, 499}}},
    };
    for (const Case &c : cases) {
        LoadProgressMeter meter;
        meter.begin(c.dataSets);
        meter.setTotalRows(c.total);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step &s = c.steps[i];
            if (s.position >= 0)
                meter.dataSet(s.position);
            else
                meter.rows(s.rows);
            EXPECT_EQ(meter.value(), s.value) << c.what << ", step " << i;
            EXPECT_GE(meter.value(), 0);
            EXPECT_LE(meter.value(), LoadProgressMeter::kSteps);
        }
    }
}

TEST(LoadProgressMeter, ANewLoadStartsFromNothing)
{
    LoadProgressMeter meter;
    meter.begin(2);
    meter.setTotalRows(100);
    meter.dataSet(0);
    meter.rows(80);
    meter.begin(1);
    EXPECT_EQ(meter.rowsRead(), 0);
    EXPECT_EQ(meter.totalRows(), 0);
    EXPECT_EQ(meter.value(), 0);
}

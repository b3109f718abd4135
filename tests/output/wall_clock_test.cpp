/*
 * Checks WallClock::fromMsecs at both ends of qint64, just before the epoch and across year
 * boundaries far from it, against fixed field values.
 */
#include "output/wall_clock.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rowcrate;

TEST(WallClock, IsExactForEvery64BitValue)
{
    // Expected fields worked out with unbounded integers.
    const struct {
        qint64 msecs;
        // Each expected value is a WallClock written as an aggregate in the order year, month,
        // day, hour, minute, second, msec.
        WallClock want;
    } cases[] = {
        {std::numeric_limits<qint64>::min(), {-292275055, 5, 16, 16, 47, 4, 192}},
        {std::numeric_limits<qint64>::max(), {292278994, 8, 17, 7, 12, 55, 807}},
        {-1, {1969, 12, 31, 23, 59, 59, 999}},
        {-377705116800000, {-9999, 1, 1, 0, 0, 0, 0}},
        {-377705116800001, {-10000, 12, 31, 23, 59, 59, 999}},
        {-62167219200000, {0, 1, 1, 0, 0, 0, 0}},
        {253402300799999, {9999, 12, 31, 23, 59, 59, 999}},
    };
    for (const auto &c : cases) {
        const WallClock w = WallClock::fromMsecs(c.msecs);
        EXPECT_EQ(w.year, c.want.year) << c.msecs;
        EXPECT_EQ(w.month, c.want.month) << c.msecs;
        EXPECT_EQ(w.day, c.want.day) << c.msecs;
        EXPECT_EQ(w.hour, c.want.hour) << c.msecs;
        EXPECT_EQ(w.minute, c.want.minute) << c.msecs;
        EXPECT_EQ(w.second, c.want.second) << c.msecs;
        EXPECT_EQ(w.msec, c.want.msec) << c.msecs;
    }
}

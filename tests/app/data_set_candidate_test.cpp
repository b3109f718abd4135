/*
 * Checks that DataSetCandidate::collect numbers windows by tab position and data sets within each
 * window. A tab without data sets, whether nullopt or an empty list, yields no candidate but still
 * uses up its number.
 */
#include "core/data_set_candidate.h"

#include <gtest/gtest.h>

using rowcrate::DataSetCandidate;

TEST(DataSetCandidate, NumbersWindowsByTabAndDataSetsWithinTheirWindow)
{
    const QList<std::optional<QList<qint64>>> perTab{QList<qint64>{4, 0, 9}, std::nullopt,
                                                     QList<qint64>{}, QList<qint64>{1}};
    const QList<DataSetCandidate> expected{{1, 1, 4, {}}, {1, 2, 0, {}}, {1, 3, 9, {}}, {4, 1, 1, {}}};
    EXPECT_EQ(DataSetCandidate::collect(perTab), expected);
}

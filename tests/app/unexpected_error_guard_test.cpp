/*
 * Checks that UnexpectedErrorGuard::run passes through the callable's result, turns an escaped
 * exception into false and one report, using the std::exception text or a generic message
 * otherwise, and makes no report for an error thrown while a report runs.
 */
#include "app/unexpected_error_guard.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using rowcrate::UnexpectedErrorGuard;

TEST(UnexpectedErrorGuard, ReportsEscapedErrorsAndCarriesOn)
{
    UnexpectedErrorGuard guard;
    QStringList reports;
    guard.setReporter([&](const QString &message) {
        reports.append(message);
        // An error while the report is up must not recurse into another report.
        guard.run([]() -> bool { throw std::runtime_error("nested"); });
    });

    EXPECT_TRUE(guard.run([] { return true; }));
    EXPECT_FALSE(guard.run([]() -> bool { throw std::runtime_error("Disk full"); }));
    EXPECT_FALSE(guard.run([]() -> bool { throw 42; }));
    EXPECT_EQ(reports, QStringList({"Disk full", "An unexpected error occurred."}));
}

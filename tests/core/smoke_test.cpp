/*
 * Checks that tests run on Qt's offscreen platform, needing no display.
 */
#include <gtest/gtest.h>
#include <QApplication>

TEST(Smoke, ApplicationRunsOffscreen)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}

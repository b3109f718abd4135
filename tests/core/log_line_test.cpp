/*
 * Checks that LogLine::format puts the locale's short date and long time, without the zone, before
 * the message. In the three locales the date order and the 12- or 24-hour form differ, and
 * timeFormat must hold no 't', which is the zone in Qt's format strings.
 */
#include "core/log_line.h"

#include <gtest/gtest.h>

using namespace rowcrate;

TEST(LogLineTest, StampsWithShortDateAndLongTimeWithoutTheZone)
{
    const QDateTime moment(QDate(2026, 12, 14), QTime(9, 5, 7));
    struct Case {
        QLocale locale;
        const char *line;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/14/26 9:05:07 AM: export started"},
        {QLocale(QLocale::German, QLocale::Germany), "14.12.26 09:05:07: export started"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "14/12/2026 09:05:07: export started"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LogLine::format(moment, "export started", c.locale), QString::fromUtf8(c.line))
            << c.locale.name().toStdString() << " "
            << c.locale.timeFormat(QLocale::LongFormat).toStdString();
        EXPECT_FALSE(LogLine::timeFormat(c.locale).contains(u't'));
    }
}

/*
 * Checks that a PageTabBar tab hidden with setTabVisible paints none of its icon. A solid red icon
 * serves as the marker: red pixels are counted over the whole grabbed bar, then looked for again
 * once the tab is shown.
 */
#include "widgetkit/page_tab_bar.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace rowcrate;

TEST(PageTabBar, AHiddenTabLeavesNoTraceOnTheBar)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    PageTabBar bar(19);
    bar.addTab(QStringLiteral("First"));
    bar.addTab(QStringLiteral("Active"));
    bar.addTab(QIcon(red), QStringLiteral("Hidden"));
    bar.setCurrentIndex(1);
    bar.setTabVisible(2, false);
    bar.resize(300, 19);
    bar.show();

    // Converting to RGB32 lets each pixel be compared directly with qRgb(255, 0, 0).
    const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int redPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            redPixels += image.pixel(x, y) == qRgb(255, 0, 0);
    }
    EXPECT_EQ(redPixels, 0);

    bar.setTabVisible(2, true);
    const QImage shown = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect tab = bar.tabRect(2);
    // The sample point is 12 pixels right of the tab's left edge at its vertical centre, inside
    // where the 16-pixel icon is expected.
    EXPECT_EQ(shown.pixel(tab.left() + 12, tab.center().y()), qRgb(255, 0, 0))
        << "the icon is drawn once the tab is shown";
}

/*
 * Checks FontFix's arithmetic against fixed numbers: the scale factor from a font's pixel height,
 * half-to-even rounding of scaled values, point-to-pixel conversion, base and label sizes, text
 * height measured from a real font, and the offset that centres a picture in a row.
 */
#include "core/font_fix.h"

#include <gtest/gtest.h>

using rowcrate::FontFix;

TEST(FontFix, ScaleFollowsFontPixelHeight)
{
    // The factor is the pixel height over 11, with the sign dropped: 22 / 11 × 21 = 42 exactly,
    // and 13 / 11 × 11 = 13.
    const struct {
        int pixelHeight;
        int value;
        int expected;
    } cases[] = {
        {11, 28, 28}, {-11, 28, 28}, // the design size leaves sizes alone
        {13, 28, 33}, {-13, 28, 33}, // 33.09
        {13, 11, 13}, {16, 17, 25},  // 24.73
        {22, 21, 42},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FontFix::scaled(FontFix::scaleFor(c.pixelHeight), c.value), c.expected)
            << c.pixelHeight << " px, value " << c.value;
    }
    // The expected sizes match points × dpi / 72 rounded to nearest: 10 pt at 96 dpi is 13.33,
    // giving 13, and at 120 dpi is 16.67, giving 17.
    EXPECT_EQ(FontFix::fontPixelHeight(8, 96), 11);
    EXPECT_EQ(FontFix::fontPixelHeight(9, 96), 12);
    EXPECT_EQ(FontFix::fontPixelHeight(10, 96), 13);
    EXPECT_EQ(FontFix::fontPixelHeight(10, 120), 17);
}

TEST(FontFix, RoundingSendsHalvesToEven)
{
    const struct {
        double value;
        int expected;
    } cases[] = {{0.5, 0},  {1.5, 2},  {2.5, 2},   {3.5, 4},   {2.49, 2},
                 {2.51, 3}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {-2.6, -3}};
    for (const auto &c : cases)
        EXPECT_EQ(FontFix::roundHalfEven(c.value), c.expected) << c.value;
    // Scaled halves round the same way: 0.5 × 5 = 2.5 gives 2, and 0.5 × 7 = 3.5 gives 4.
    EXPECT_EQ(FontFix::scaled(0.5, 5), 2);
    EXPECT_EQ(FontFix::scaled(0.5, 7), 4);
}

TEST(FontFix, BaseSizeAndGridMeasures)
{
    QFont twelvePoint(QStringLiteral("DejaVu Sans"), 12);
    EXPECT_EQ(FontFix::baseFontSizeFor(true, twelvePoint), 10);
    EXPECT_EQ(FontFix::baseFontSizeFor(false, twelvePoint), 12);
    EXPECT_EQ(FontFix::labelPointSize(8, 12), 12);
    EXPECT_EQ(FontFix::labelPointSize(9, 12), 9);

    QFont small(QStringLiteral("DejaVu Sans"), 8);
    QFont large(QStringLiteral("DejaVu Sans"), 20);
    const int h = FontFix::measuredTextHeight(small);
    EXPECT_GT(h, 0);
    EXPECT_GT(FontFix::measuredTextHeight(large), h);

    // The top is half the row height minus the picture height, truncated: a 10 px row gives (10 −
    // 16) / 2 = −3, above the row's top.
    EXPECT_EQ(FontFix::centredPictureTop(25, 16), 4); // 4.5 rounds towards zero
    EXPECT_EQ(FontFix::centredPictureTop(20, 16), 2);
    EXPECT_EQ(FontFix::centredPictureTop(10, 16), -3);
}

// Panel header bands under a dark palette: tinted from the palette, their caption readable.

#include "widgetkit/header_panel.h"

#include <QApplication>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

// Only the roles set here differ from a default QPalette: Window and Base dark, WindowText and
// Text light.
QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 32));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    return p;
}

/// Contrast of two colours by lightness, 0..255.
int contrast(const QColor &a, const QColor &b)
{
    // Hue is ignored, so two different colours of equal lightness score 0.
    return std::abs(a.lightness() - b.lightness());
}

TEST(DarkPalette, HeaderBandsFollowThePaletteAndKeepTheirCaptionReadable)
{
    // A palette built from white is light, so it must give the fixed light colours.
    const HeaderPanel::HeaderColours light = HeaderPanel::headerColours(QPalette(Qt::white));
    EXPECT_EQ(light.start, QColor(214, 229, 247)) << "the light look is unchanged";
    EXPECT_EQ(light.text, QColor(22, 48, 94));

    const QPalette dark = darkPalette();
    const HeaderPanel::HeaderColours colours = HeaderPanel::headerColours(dark);
    EXPECT_LT(colours.start.lightness(), 128);
    EXPECT_LT(colours.end.lightness(), 128);
    EXPECT_EQ(colours.text, dark.color(QPalette::WindowText));
    // The caption differs from both ends of the band by more than 100 on the 0 to 255 lightness
    // scale.
    EXPECT_GT(contrast(colours.text, colours.start), 100);
    EXPECT_GT(contrast(colours.text, colours.end), 100);

    // Painted by the real panel: the band is dark, its caption light.
    HeaderPanel panel;
    panel.setPalette(dark);
    panel.setCaption(QStringLiteral("Notes"));
    panel.resize(200, 80);
    const QImage image = panel.grab().toImage();
    // Sampled near the right edge at half the header height, where the short caption is not
    // expected to reach.
    const QColor band = image.pixelColor(image.width() - 3, panel.headerHeight() / 2);
    EXPECT_LT(band.lightness(), 128);
    // The lightest pixel over the left 100 columns of the header, two rows in from top and bottom,
    // stands for the caption.
    int lightest = 0;
    for (int x = 0; x < 100; ++x) {
        for (int y = 2; y < panel.headerHeight() - 2; ++y)
            lightest = std::max(lightest, image.pixelColor(x, y).lightness());
    }
    EXPECT_GT(lightest, 180) << "the caption is drawn in the light text colour";
}

} // namespace

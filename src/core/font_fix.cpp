/*
 * Implements FontFix's arithmetic: it picks the base point size from the platform font, converts
 * points to pixels, and scales design sizes with half-to-even rounding. Only runningUnderWine,
 * iconTitleFont, baseFontSize, baseFontSizeFor and measuredTextHeight consult the running
 * application; the rest are pure functions of their arguments.
 */
#include "core/font_fix.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#ifdef Q_OS_WIN
#include <QLibrary>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rowcrate
{

namespace
{

// The pixel font height that windows are laid out for; scaleFor divides by it.
constexpr int kDesignPixelHeight = 11;
constexpr int kWineBaseFontSize = 10;

} // namespace

bool FontFix::runningUnderWine()
{
#ifdef Q_OS_WIN
    return QLibrary::resolve(QStringLiteral("ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

QFont FontFix::iconTitleFont()
{
    return QGuiApplication::font();
}

int FontFix::baseFontSize()
{
    return baseFontSizeFor(runningUnderWine(), iconTitleFont());
}

int FontFix::baseFontSizeFor(bool underWine, const QFont &systemFont)
{
    if (underWine)
        return kWineBaseFontSize;
    if (systemFont.pointSize() > 0)
        return systemFont.pointSize();
    // A font sized in pixels: convert through the screen's resolution.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 96 dpi is assumed. Example: a 16-pixel font at 96 dpi is 16 * 72 /
    // 96 = 12 points. The result is at least 1, even when the pixel size is zero or negative.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return std::max(1, static_cast<int>(std::lround(systemFont.pixelSize() * 72.0 / dpi)));
}

int FontFix::fontPixelHeight(int pointSize, int dotsPerInch)
{
    // Example: 9 points at 96 dpi is 9 * 96 / 72 = 12 pixels, which scaleFor turns into 12 / 11,
    // about 1.09.
    return static_cast<int>(std::lround(pointSize * static_cast<double>(dotsPerInch) / 72.0));
}

double FontFix::scaleFor(int fontPixelHeight)
{
    return std::abs(fontPixelHeight) / static_cast<double>(kDesignPixelHeight);
}

int FontFix::roundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    // Working from the floor makes negatives round to even as well. Example: -2.5 has floor -3 and
    // fraction 0.5; -3 % 2 is -1, not 0, so the result is -2.
    if (fraction < 0.5)
        return static_cast<int>(floor);
    if (fraction > 0.5)
        return static_cast<int>(floor) + 1;
    const int lower = static_cast<int>(floor);
    return lower % 2 == 0 ? lower : lower + 1;
}

int FontFix::scaled(double scale, int value)
{
    return roundHalfEven(scale * value);
}

int FontFix::labelPointSize(int currentPointSize, int baseSize)
{
    return currentPointSize == 8 ? baseSize : currentPointSize;
}

int FontFix::measuredTextHeight(const QFont &font)
{
    // The line height, as the platform reports the height of a text extent.
    return QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("Xj")).height();
}

int FontFix::centredPictureTop(int bandHeight, int pictureHeight)
{
    // Integer division truncates, so a band of 20 and a picture of 15 give a top of 2. A picture
    // taller than the band gives a negative top.
    return (bandHeight - pictureHeight) / 2;
}

} // namespace rowcrate

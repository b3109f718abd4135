#pragma once

#include <QFont>

namespace rowcrate
{

/**
 * The font adjustment every window applies to itself when it is created or first shown.
 *
 * Windows are designed for an 11-pixel font. When the system font is taller, sizes given in
 * pixels grow by scale = |font height in pixels| / 11, rounded half to even. The functions
 * here are the pure arithmetic of that adjustment; window code measures its controls and
 * applies the results.
 */
class FontFix
{
  public:
    /// True when running on a Windows compatibility layer. That layer announces itself through
    /// an export of the Windows core runtime library, which a native build has no way to load,
    /// so off Windows this is always false.
    static bool runningUnderWine();

    /// The face, size and character set every window starts from: the application's general font.
    static QFont iconTitleFont();
    /// Point size of the icon-title font, or 10 under a Windows compatibility layer.
    static int baseFontSize();
    static int baseFontSizeFor(bool underWine, const QFont &systemFont);

    /// Pixel height of a font of `pointSize` points at `dotsPerInch`, rounded to nearest.
    static int fontPixelHeight(int pointSize, int dotsPerInch);
    /// |fontPixelHeight| / 11.
    static double scaleFor(int fontPixelHeight);
    /// Round to nearest, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
    static int roundHalfEven(double value);
    /// `value` times `scale`, rounded half to even. Applies to label heights, tree-view, tab-font,
    /// header-font and rich-edit font heights, page-control tab heights, and virtual-tree header
    /// and node heights.
    static int scaled(double scale, int value);

    /// A line label's point size: 8-point labels take the base size, others keep theirs.
    static int labelPointSize(int currentPointSize, int baseSize);
    /// Pixel height of the text "Xj" in `font`, the measure grid rows are sized from.
    static int measuredTextHeight(const QFont &font);
    static int gridRowHeight(int textHeight) { return textHeight + 4; }
    static int gridHeaderHeight(int textHeight) { return textHeight + 10; }
    /// Top of a picture centred vertically in a header band (rounded towards zero).
    static int centredPictureTop(int bandHeight, int pictureHeight);
};

} // namespace rowcrate

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace rowcrate
{

/**
 * Size and placement rules of the message box. When its text area is hidden the box keeps a
 * band of kHiddenTextBand pixels where the text was, so hiding shrinks it by the text area's
 * height less that band, and showing the text again grows it by the same amount.
 */
struct MessageBoxGeometry {
    static constexpr int kHiddenTextBand = 24;

    /// The box's height after its text area changed from `wasVisible` to `isVisible`;
    /// `textAreaHeight` is the area's height while visible (a hidden area keeps it).
    static int resizedHeight(int height, bool wasVisible, bool isVisible, int textAreaHeight);
    /// Top-left of a window of `size` centred over `owner` (halves rounded toward zero).
    static QPoint centredOver(const QRect &owner, const QSize &size);
};

} // namespace rowcrate

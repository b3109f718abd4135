/*
 * Works out the message box's height when its text area is shown or hidden, and where to place a
 * window so it is centred over its owner.
 */
#include "core/message_box_geometry.h"

namespace rowcrate
{

int MessageBoxGeometry::resizedHeight(int height, bool wasVisible, bool isVisible,
                                      int textAreaHeight)
{
    if (wasVisible == isVisible)
        return height;
    const int change = textAreaHeight - kHiddenTextBand;
    // Hiding a 100-pixel text area in a 300-pixel box gives a change of 76 and a new height of
    // 224.
    return isVisible ? height + change : height - change;
}

QPoint MessageBoxGeometry::centredOver(const QRect &owner, const QSize &size)
{
    return {owner.left() + (owner.width() - size.width()) / 2,
            owner.top() + (owner.height() - size.height()) / 2};
}

} // namespace rowcrate

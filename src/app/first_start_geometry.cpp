#include "app/first_start_geometry.h"

namespace rowcrate
{

// Keeps nine tenths of each side and centres that on the free area, so an area of 1920 x 1040
// gives a window of 1728 x 936.
QRect FirstStartGeometry::within(const QRect &available)
{
    QRect area(0, 0, available.width() * 9 / 10, available.height() * 9 / 10);
    area.moveCenter(available.center());
    return area;
}

} // namespace rowcrate

#pragma once

#include <QRect>

namespace rowcrate
{

/// Where the main window goes on a first start: most of the screen's free area, centred.
/// Maximising alone needs a window manager; without one the window would keep its designed
/// size, which is too small for its panels.
class FirstStartGeometry
{
  public:
    static QRect within(const QRect &available);
};

} // namespace rowcrate

#pragma once

#include <QRect>
#include <QString>

#include <optional>

namespace rowcrate
{

class SettingsStore;

/**
 * A window's stored placement: its geometry in the normal (not maximised) state, whether it
 * was maximised, and the screen resolution it was measured at.
 *
 * Stored in a settings section under the keys "Flags" (always 0), "ShowCmd" (1 normal,
 * 2 minimised, 3 maximised), "PixelsPerInch", "MinMaxPos" (always "-1,-1,-1,-1": the desktop
 * places minimised and maximised windows itself) and "NormPos" ("left,top,right,bottom" of the
 * client area, right and bottom exclusive). A section without a readable "NormPos" holds no
 * placement.
 */
struct WindowPlacement {
    enum class ShowState { Normal = 1, Minimized = 2, Maximized = 3 };

    QRect normalRect;
    ShowState showState = ShowState::Normal;
    int pixelsPerInch = 96;

    static std::optional<WindowPlacement> read(const SettingsStore &store, const QString &section);
    void write(SettingsStore &store, const QString &section) const;

    /// The normal geometry at `currentPixelsPerInch`: the size scales with the resolution,
    /// the position is kept.
    QRect normalRectAt(int currentPixelsPerInch) const;
};

} // namespace rowcrate

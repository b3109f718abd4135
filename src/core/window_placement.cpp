/*
 * Reads and writes a window's normal rectangle, show state and pixels per inch under a settings
 * section, and rescales the rectangle for another pixel density. The rectangle is stored as
 * "left,top,right,bottom" with right and bottom exclusive; parseRect() and rectText() convert
 * between that text and QRect.
 */
#include "core/window_placement.h"

#include "core/settings_store.h"

#include <QStringList>

#include <cmath>

namespace rowcrate
{

namespace
{

QString key(const QString &section, const char *name)
{
    // Keys are the section and the value name joined by a backslash.
    return section + QLatin1Char('\\') + QLatin1String(name);
}

std::optional<QRect> parseRect(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Right and bottom are exclusive in the text but inclusive in QRect: "10,20,110,220" gives a
    // 100 by 200 rect ending at (109,219).
    const QRect rect(QPoint(values[0], values[1]), QPoint(values[2] - 1, values[3] - 1));
    // Empty or inverted rectangles are rejected so a corrupt entry is not restored.
    if (rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return rect;
}

QString rectText(const QRect &rect)
{
    // Writes left + width, so the example rect above is written back as "10,20,110,220".
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.left() + rect.width())
        .arg(rect.top() + rect.height());
}

} // namespace

std::optional<WindowPlacement> WindowPlacement::read(const SettingsStore &store,
                                                     const QString &section)
{
    const std::optional<QRect> rect = parseRect(store.readString(key(section, "NormPos")));
    // Without a valid rectangle there is nothing to restore, and the whole placement is absent.
    if (!rect)
        return std::nullopt;
    WindowPlacement placement;
    placement.normalRect = *rect;
    const int show = store.readInteger(key(section, "ShowCmd"), 1);
    // Any other stored value keeps the placement's default show state.
    if (show == static_cast<int>(ShowState::Maximized))
        placement.showState = ShowState::Maximized;
    else if (show == static_cast<int>(ShowState::Minimized))
        placement.showState = ShowState::Minimized;
    const int ppi = store.readInteger(key(section, "PixelsPerInch"), 96);
    // A missing, zero or negative value falls back to 96.
    placement.pixelsPerInch = ppi > 0 ? ppi : 96;
    return placement;
}

void WindowPlacement::write(SettingsStore &store, const QString &section) const
{
    store.writeInteger(key(section, "Flags"), 0);
    store.writeInteger(key(section, "ShowCmd"), static_cast<int>(showState));
    store.writeInteger(key(section, "PixelsPerInch"), pixelsPerInch);
    store.writeString(key(section, "MinMaxPos"), QStringLiteral("-1,-1,-1,-1"));
    store.writeString(key(section, "NormPos"), rectText(normalRect));
}

QRect WindowPlacement::normalRectAt(int currentPixelsPerInch) const
{
    // A non-positive current density or an unchanged one leaves the rect as stored.
    if (currentPixelsPerInch <= 0 || currentPixelsPerInch == pixelsPerInch)
        return normalRect;
    // Only the size scales, the top-left stays: stored at 96 and shown at 144, the factor is 1.5
    // and a 100 by 200 rect becomes 150 by 300.
    const double factor = static_cast<double>(currentPixelsPerInch) / pixelsPerInch;
    return {normalRect.topLeft(),
            QSize(static_cast<int>(std::lround(normalRect.width() * factor)),
                  static_cast<int>(std::lround(normalRect.height() * factor)))};
}

} // namespace rowcrate

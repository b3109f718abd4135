#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace rowcrate
{

/**
 * The colour values of the report settings and their standard identifiers ("clBlack",
 * "clInfoBk", ...). A colour value is a 32-bit integer: an RGB colour in blue-green-red byte
 * order (red in the lowest byte), or a system colour, 0xFF000000 plus the system colour's
 * index, which stands for whatever the desktop uses for that part of the screen.
 */
class ColorIdentifiers
{
  public:
    struct Entry {
        const char *identifier;
        const char *displayName;
        qint32 value;
    };

    static constexpr qint32 kSystemColor = static_cast<qint32>(0xFF000000u);
    static constexpr qint32 clBlack = 0x000000;
    static constexpr qint32 clWhite = 0xFFFFFF;
    static constexpr qint32 clSilver = 0xC0C0C0;
    static constexpr qint32 clInfoBk = kSystemColor | 24;

    /// The 50 identifiers with their display names, in the order the colour pickers list them.
    static const std::vector<Entry> &entries();
    /// The identifier of a value that has one.
    static std::optional<QString> identifierOf(qint32 value);
    /// The value of an identifier (matched ignoring case).
    static std::optional<qint32> valueOf(const QString &identifier);
    /// The display name of a value that has an identifier.
    static std::optional<QString> displayNameOf(qint32 value);

    /// The colour to draw with. System colours take the desktop's classic default scheme, so
    /// a report looks the same wherever it is printed.
    static QColor toColor(qint32 value);
    /// The value of an RGB colour (blue-green-red byte order).
    static qint32 fromColor(const QColor &color);
};

} // namespace rowcrate

/*
 * Maps colour values to symbolic identifiers and display names, and converts them to and from
 * QColor. A value either packs red, green and blue into its low three bytes with red lowest, or
 * marks a system colour whose index sits in the low byte. entries() holds the one fixed list that
 * all three lookups scan in order, and toColor() resolves system indexes through a table of
 * default RGB values.
 */
#include "output/color_identifiers.h"

#include <array>

namespace rowcrate
{

namespace
{

// Builds a system colour value by setting the kSystemColor bits over the index.
constexpr qint32 sys(int index)
{
    return ColorIdentifiers::kSystemColor | index;
}

/// Classic default RGB values of the system colours, by index (0..30); index 25 is unused.
constexpr std::array<QRgb, 31> kSystemRgb = {
    0xC8C8C8, // 0 scroll bar
    0x000000, // 1 desktop background
    0x99B4D1, // 2 active caption
    0xBFCDDB, // 3 inactive caption
    0xF0F0F0, // 4 menu
    0xFFFFFF, // 5 window
    0x646464, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0x000000, // 9 caption text
    0xB4B4B4, // 10 active border
    0xF4F7FC, // 11 inactive border
    0xABABAB, // 12 application workspace
    0x0078D7, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xF0F0F0, // 15 button face
    0xA0A0A0, // 16 button shadow
    0x6D6D6D, // 17 grey text
    0x000000, // 18 button text
    0x434E54, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x696969, // 21 3D dark shadow
    0xE3E3E3, // 22 3D light
    0x000000, // 23 tooltip text
    0xFFFFE1, // 24 tooltip background
    0xB5B5B5, // 25 (unused)
    0x0066CC, // 26 hot light
    0xB9D1EA, // 27 gradient active caption
    0xD7E4F2, // 28 gradient inactive caption
    0x3399FF, // 29 menu highlight
    0xF0F0F0, // 30 menu bar
};

} // namespace

const std::vector<ColorIdentifiers::Entry> &ColorIdentifiers::entries()
{
    // Built once on the first call and shared by every lookup. The plain colours store blue in the
    // high byte, so clRed is 0x0000FF and clBlue is 0xFF0000.
    static const std::vector<Entry> list = {
        {"clBlack", "Black", 0x000000},
        {"clMaroon", "Maroon", 0x000080},
        {"clGreen", "Green", 0x008000},
        {"clOlive", "Olive green", 0x008080},
        {"clNavy", "Navy blue", 0x800000},
        {"clPurple", "Purple", 0x800080},
        {"clTeal", "Teal", 0x808000},
        {"clGray", "Gray", 0x808080},
        {"clSilver", "Silver", 0xC0C0C0},
        {"clRed", "Red", 0x0000FF},
        {"clLime", "Lime", 0x00FF00},
        {"clYellow", "Yellow", 0x00FFFF},
        {"clBlue", "Blue", 0xFF0000},
        {"clFuchsia", "Fuchsia", 0xFF00FF},
        {"clAqua", "Aqua", 0xFFFF00},
        {"clWhite", "White", 0xFFFFFF},
        {"clMoneyGreen", "Money green", 0xC0DCC0},
        {"clSkyBlue", "Sky blue", 0xF0CAA6},
        {"clCream", "Cream", 0xF0FBFF},
        {"clMedGray", "Medium gray", 0xA4A0A0},
        {"clScrollBar", "Scrollbar", sys(0)},
        {"clBackground", "Desktop background", sys(1)},
        {"clActiveCaption", "Active window title bar", sys(2)},
        {"clInactiveCaption", "Inactive window title bar", sys(3)},
        {"clMenu", "Menu background", sys(4)},
        {"clWindow", "Window background", sys(5)},
        {"clWindowFrame", "Window frame", sys(6)},
        {"clMenuText", "Menu text", sys(7)},
        {"clWindowText", "Window text", sys(8)},
        {"clCaptionText", "Active window title bar text", sys(9)},
        {"clActiveBorder", "Active window border", sys(10)},
        {"clInactiveBorder", "Inactive window border", sys(11)},
        {"clAppWorkSpace", "Application workspace", sys(12)},
        {"clHighlight", "Selection background", sys(13)},
        {"clHighlightText", "Selection text", sys(14)},
        {"clBtnFace", "Button face", sys(15)},
        {"clBtnShadow", "Button shadow", sys(16)},
        {"clGrayText", "Dimmed text", sys(17)},
        {"clBtnText", "Button text", sys(18)},
        {"clInactiveCaptionText", "Inactive window title bar text", sys(19)},
        {"clBtnHighlight", "Button highlight", sys(20)},
        {"cl3DDkShadow", "Dark shadow 3D elements", sys(21)},
        {"cl3DLight", "Highlight 3D elements", sys(22)},
        {"clInfoText", "Tooltip text", sys(23)},
        {"clInfoBk", "Tooltip background", sys(24)},
        {"clGradientActiveCaption", "Gradient Active Caption", sys(27)},
        {"clGradientInactiveCaption", "Gradient Inactive Caption", sys(28)},
        {"clHotLight", "Hot Light", sys(26)},
        {"clMenuBar", "Menu Bar", sys(30)},
        {"clMenuHighlight", "Menu Highlight", sys(29)},
    };
    return list;
}

std::optional<QString> ColorIdentifiers::identifierOf(qint32 value)
{
    // A linear scan in list order: the first entry with an equal value wins, and a value not
    // listed gives nullopt.
    for (const Entry &e : entries()) {
        if (e.value == value)
            return QString::fromLatin1(e.identifier);
    }
    return std::nullopt;
}

std::optional<qint32> ColorIdentifiers::valueOf(const QString &identifier)
{
    for (const Entry &e : entries()) {
        // Case is ignored, so "CLRED" and "clred" both give clRed's value.
        if (identifier.compare(QLatin1String(e.identifier), Qt::CaseInsensitive) == 0)
            return e.value;
    }
    return std::nullopt;
}

std::optional<QString> ColorIdentifiers::displayNameOf(qint32 value)
{
    // The same first-match scan as identifierOf(), so both report the same entry for a value.
    for (const Entry &e : entries()) {
        if (e.value == value)
            return QString::fromLatin1(e.displayName);
    }
    return std::nullopt;
}

QColor ColorIdentifiers::toColor(qint32 value)
{
    const auto bits = static_cast<quint32>(value);
    // A top byte of all ones means a system colour; only the low byte is read as its index, so
    // bits 8 to 23 play no part.
    if ((bits & 0xFF000000u) == 0xFF000000u) {
        const quint32 index = bits & 0xFFu;
        // Indexes 0 to 30 use the table, index 25 included, and higher ones give black; for
        // example, index 13 gives RGB 0078D7.
        return index < kSystemRgb.size() ? QColor::fromRgb(kSystemRgb[index]) : QColor(Qt::black);
    }
    // Otherwise the low byte is red, the next green and the third blue, so 0x0000FF gives pure
    // red; the top byte matters only when it is all ones.
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

qint32 ColorIdentifiers::fromColor(const QColor &color)
{
    // Alpha is dropped and the top byte stays zero, so a result is never read back as a system
    // colour; pure red gives 0x0000FF.
    return static_cast<qint32>(static_cast<quint32>(color.red()) |
                               (static_cast<quint32>(color.green()) << 8) |
                               (static_cast<quint32>(color.blue()) << 16));
}

} // namespace rowcrate

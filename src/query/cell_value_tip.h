#pragma once

#include <QString>

namespace rowcrate
{

/// The tooltip that shows a cell's whole value: its lines as they are, as plain text however
/// much it looks like markup, cut after kMaxLines lines or kMaxChars characters (with "…") so a
/// memo of megabytes does not become a tooltip the size of the screen.
class CellValueTip
{
  public:
    static constexpr int kMaxLines = 40;
    static constexpr int kMaxChars = 4000;

    /// Whether a grid cell cuts the text: it has a line break, or it is wider than `room` pixels
    /// (`width` is the text's advance on one line).
    static bool isCut(const QString &text, int width, int room);
    /// The bounded text, still plain.
    static QString bounded(const QString &text);
    /// bounded() as the rich text a tooltip shows literally (markup escaped, line breaks kept).
    static QString toolTip(const QString &text);
};

} // namespace rowcrate

/*
 * Tells whether a grid cell hides part of a value, and turns the whole value into a bounded
 * tooltip that shows it as plain text.
 */
#include "query/cell_value_tip.h"

namespace rowcrate
{

bool CellValueTip::isCut(const QString &text, int width, int room)
{
    return width > room || text.contains(u'\n') || text.contains(u'\r');
}

QString CellValueTip::bounded(const QString &text)
{
    QString out = text.left(kMaxChars);
    // Joining CRLF first makes it count as one break, not two.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(u'\r', u'\n');
    qsizetype end = -1;
    // After the loop, end is the position of the kMaxLines-th break, or -1 when there are fewer; a
    // 41-line text keeps its first 40 lines.
    for (int line = 0; line < kMaxLines; ++line) {
        end = out.indexOf(u'\n', end + 1);
        if (end < 0)
            break;
    }
    const bool cut = text.size() > kMaxChars || end >= 0;
    if (end >= 0)
        out.truncate(end);
    if (cut)
        out.append(u'\u2026');
    return out;
}

QString CellValueTip::toolTip(const QString &text)
{
    // Tooltips guess whether text is markup; escaping it always makes "<b>" read as "<b>".
    return QLatin1String("<p style=\"white-space:pre-wrap\">") + bounded(text).toHtmlEscaped() +
           QLatin1String("</p>");
}

} // namespace rowcrate

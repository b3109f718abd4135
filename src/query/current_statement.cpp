/*
 * Picks the text a run acts on. fromText() splits the editor text into lines and turns the caret
 * offset into a line index. fromLines() then walks from that line to the bounds of its block of
 * non-blank lines.
 */
#include "query/current_statement.h"

#include <algorithm>

namespace rowcrate
{

namespace
{

bool isBlankLine(QStringView line)
{
    for (const QChar c : line) {
        if (!c.isSpace() && c.category() != QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

QString CurrentStatement::fromLines(const QStringList &lines, qsizetype caretLine,
                                    const QString &selectedText)
{
    if (lines.isEmpty())
        return {};
    if (!selectedText.isEmpty())
        return selectedText;

    const qsizetype last = lines.size() - 1;
    const auto blank = [&](qsizetype i) { return i < 0 || i > last || isBlankLine(lines[i]); };

    qsizetype n = caretLine;
    while (blank(n) && n > 0)
        --n;
    if (blank(n)) {
        while (blank(n) && n < last)
            ++n;
    }
    while (!blank(n) && n > 0)
        --n;
    const qsizetype start = blank(n) ? n + 1 : n;

    qsizetype e = start;
    while (e < last && !blank(e))
        ++e;
    // When every line is blank, start ends at last + 1 and end at last, so nothing is added and
    // the result is empty.
    const qsizetype end = blank(e) ? e - 1 : e;

    QStringList block;
    for (qsizetype i = start; i <= end; ++i)
        block.append(lines[i]);
    return block.join(QStringLiteral("\r\n"));
}

QStringList CurrentStatement::splitLines(QStringView text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    qsizetype lineStart = 0;
    // Running i up to text.size() emits the final line, so "a\n" gives "a" and an empty last line.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines.append(text.sliced(lineStart, i - lineStart).toString());
        if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n')
            ++i;
        lineStart = i + 1;
    }
    return lines;
}

QString CurrentStatement::fromText(QStringView text, qsizetype caretPosition,
                                   const QString &selectedText)
{
    const QStringView before = text.first(std::clamp<qsizetype>(caretPosition, 0, text.size()));
    const qsizetype caretLine = splitLines(before).size() - 1;
    return fromLines(splitLines(text), std::max<qsizetype>(caretLine, 0), selectedText);
}

} // namespace rowcrate

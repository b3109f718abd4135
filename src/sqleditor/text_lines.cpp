/*
 * Holds the lines with an anchor and caret pair. select sets the pair; selectedText and
 * replaceSelection read it back in text order, and replaceSelection rebuilds the affected lines
 * and collapses the pair right after the insertion.
 */
#include "sqleditor/text_lines.h"

#include "sqleditor/script_file.h"

#include <algorithm>

namespace rowcrate
{

TextLines::TextLines(QStringList lines) : m_lines(std::move(lines))
{
    if (m_lines.isEmpty())
        m_lines.append(QString());
}

TextLines TextLines::fromText(const QString &text)
{
    return TextLines(ScriptFile::withLfLineBreaks(text).split(QLatin1Char('\n')));
}

QString TextLines::text() const
{
    return m_lines.join(QLatin1Char('\n'));
}

void TextLines::setCaret(const TextPosition &position)
{
    m_anchor = m_caret = position;
}

QString TextLines::selectedText() const
{
    if (m_anchor.line != m_caret.line)
        return {};
    const auto [from, to] = std::minmax(m_anchor.column, m_caret.column);
    return m_lines.value(m_caret.line).mid(from, to - from);
}

void TextLines::select(const TextRange &range, bool caretAtEnd)
{
    m_anchor = caretAtEnd ? range.start : range.end();
    m_caret = caretAtEnd ? range.end() : range.start;
}

void TextLines::replaceSelection(const QString &text)
{
    const TextPosition from = std::min(m_anchor, m_caret);
    const TextPosition to = std::max(m_anchor, m_caret);
    const QString before = m_lines[from.line].left(from.column);
    const QString after = m_lines[to.line].mid(to.column);
    // Drops the lines after the first one the selection touched; the tail of its last line
    // survives in after.
    m_lines.remove(from.line + 1, to.line - from.line);
    const QStringList parts = ScriptFile::withLfLineBreaks(text).split(QLatin1Char('\n'));
    m_lines[from.line] = before + parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i)
        m_lines.insert(from.line + i, parts[i]);
    // Example: in abcdef, replacing columns 2 to 4 by X LF Y gives abX and Y; last is 1, and the
    // caret goes to {1, 1} before ef is appended to make Yef.
    const int last = from.line + static_cast<int>(parts.size()) - 1;
    setCaret({last, static_cast<int>(m_lines[last].size())});
    m_lines[last] += after;
}

} // namespace rowcrate

/*
 * Finds a fixed pattern line by line in a SearchTarget. Unless the search is case-sensitive, both
 * the pattern and each prepared line are upper-cased, so both sides compare in one case. indexIn
 * and lastIndexIn try every occurrence in a line, overlapping ones included, and apply the
 * whole-word test; findForward and findBackward walk the lines from a position and call them.
 */
#include "sqleditor/text_search.h"

#include "sqleditor/search_target.h"

#include <algorithm>

namespace rowcrate
{

namespace
{

// Upper-cases each code unit on its own so that positions stay those of the original text.
QString upperCased(QStringView text)
{
    QString upper(text.size(), Qt::Uninitialized);
    QChar *out = upper.data();
    for (QChar c : text)
        *out++ = c.toUpper();
    return upper;
}

} // namespace

// A pattern that is empty or holds a line break can never match, since lines carry no breaks, and
// m_canMatch then makes every lookup return nothing at once.
TextSearch::TextSearch(const QString &pattern, const SearchOptions &options)
    : m_pattern(options.caseSensitive ? pattern : upperCased(pattern)), m_options(options),
      m_canMatch(!pattern.isEmpty() && !pattern.contains(u'\n') && !pattern.contains(u'\r'))
{
}

bool TextSearch::isWordSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
    case u'$':
    case u'%':
    case u'&':
    case u',':
    case u'.':
    case u'/':
    case u':':
    case u';':
    case u'<':
    case u'=':
    case u'>':
        return true;
    default:
        return false;
    }
}

QString TextSearch::prepared(QStringView line) const
{
    return m_options.caseSensitive ? line.toString() : upperCased(line);
}

bool TextSearch::isWholeWord(QStringView line, qsizetype start) const
{
    const qsizetype end = start + m_pattern.size();
    const bool boundedLeft = start == 0 || isWordSeparator(line[start - 1]);
    const bool boundedRight = end == line.size() || isWordSeparator(line[end]);
    return boundedLeft && boundedRight;
}

qsizetype TextSearch::indexIn(QStringView line, qsizetype from) const
{
    if (!m_canMatch || from < 0)
        return -1;
    const QString text = prepared(line);
    // Advancing by one rather than by the pattern length keeps overlapping candidates; whole-word
    // ID in IDX ID fails at 0 because of the X and succeeds at 4.
    for (qsizetype at = text.indexOf(m_pattern, from); at >= 0;
         at = text.indexOf(m_pattern, at + 1)) {
        if (!m_options.wholeWords || isWholeWord(text, at))
            return at;
    }
    return -1;
}

qsizetype TextSearch::lastIndexIn(QStringView line, qsizetype last) const
{
    if (!m_canMatch || last < 0)
        return -1;
    const QString text = prepared(line);
    qsizetype found = -1;
    // Scans forward and keeps the last qualifying start at or below last, stopping once a start
    // goes past it.
    for (qsizetype at = text.indexOf(m_pattern); at >= 0 && at <= last;
         at = text.indexOf(m_pattern, at + 1)) {
        if (!m_options.wholeWords || isWholeWord(text, at))
            found = at;
    }
    return found;
}

std::optional<TextRange> TextSearch::findForward(const SearchTarget &text, TextPosition from) const
{
    if (!m_canMatch)
        return std::nullopt;
    const int lines = text.lineCount();
    for (int line = std::max(from.line, 0); line < lines; ++line) {
        // The start column applies only on the starting line; later lines are searched from their
        // start.
        const qsizetype start = line == from.line ? std::max(from.column, 0) : 0;
        const qsizetype at = indexIn(text.lineText(line), start);
        if (at >= 0)
            return TextRange{{line, static_cast<int>(at)}, patternLength()};
    }
    return std::nullopt;
}

std::optional<TextRange> TextSearch::findBackward(const SearchTarget &text, TextPosition limit,
                                                  bool endAtLimit) const
{
    if (!m_canMatch)
        return std::nullopt;
    const int lastLine = std::min(limit.line, text.lineCount() - 1);
    for (int line = lastLine; line >= 0; --line) {
        const QString lineText = text.lineText(line);
        qsizetype last = lineText.size();
        // With endAtLimit the match must end at or before the limit; otherwise it need only start
        // before it. For limit column 10 and a 2-unit pattern, starts may go up to 8 or up to 9.
        if (line == limit.line)
            last = endAtLimit ? qsizetype(limit.column) - m_pattern.size()
                              : qsizetype(limit.column) - 1;
        const qsizetype at = lastIndexIn(lineText, std::min(last, lineText.size()));
        if (at >= 0)
            return TextRange{{line, static_cast<int>(at)}, patternLength()};
    }
    return std::nullopt;
}

} // namespace rowcrate

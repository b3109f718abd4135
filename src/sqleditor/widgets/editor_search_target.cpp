#include "sqleditor/widgets/editor_search_target.h"

#include "sqleditor/widgets/qscintilla.h"

#include <algorithm>

namespace rowcrate
{

namespace
{

using Sci = QsciScintillaBase;

QString withoutLineBreak(QString line)
{
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

} // namespace

int EditorSearchTarget::lineCount() const
{
    return m_editor.lines();
}

QString EditorSearchTarget::lineText(int line) const
{
    return withoutLineBreak(m_editor.text(line));
}

long EditorSearchTarget::bytePosition(const TextPosition &position) const
{
    const long lineStart = m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                                  static_cast<unsigned long>(position.line));
    const QString line = lineText(position.line);
    const qsizetype column = std::clamp<qsizetype>(position.column, 0, line.size());
    return lineStart + static_cast<long>(line.left(column).toUtf8().size());
}

TextPosition EditorSearchTarget::caret() const
{
    const long position = m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const int line = static_cast<int>(
        m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    const long lineStart =
        m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const QByteArray bytes = lineText(line).toUtf8().left(position - lineStart);
    return {line, static_cast<int>(QString::fromUtf8(bytes).size())};
}

void EditorSearchTarget::select(const TextRange &range, bool caretAtEnd)
{
    const long start = bytePosition(range.start);
    const long end = bytePosition(range.end());
    const long anchor = caretAtEnd ? start : end;
    const long caret = caretAtEnd ? end : start;
    m_editor.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}

void EditorSearchTarget::replaceSelection(const QString &text)
{
    m_editor.replaceSelectedText(text);
}

int EditorSearchTarget::visibleLineCount() const
{
    return static_cast<int>(m_editor.SendScintilla(Sci::SCI_LINESONSCREEN));
}

void EditorSearchTarget::moveCaretIntoView(const TextPosition &position)
{
    m_editor.SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(bytePosition(position)));
}

void EditorSearchTarget::scrollCaretIntoView()
{
    m_editor.SendScintilla(Sci::SCI_SCROLLCARET);
}

} // namespace rowcrate

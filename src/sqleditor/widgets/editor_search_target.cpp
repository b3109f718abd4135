/*
 * Adapts a QScintilla editor to the line-and-column interface the search engine works on. Line
 * text is handed out without its line break. UTF-16 columns are turned into the editor's byte
 * offsets by re-encoding the line prefix as UTF-8 (bytePosition); byte offsets are turned back by
 * decoding the byte prefix (caret). replaceAll runs the engine over a detached TextLines copy,
 * writes back only the span of lines that differ inside one undo action, and then moves the caret
 * to where the copy left it.
 */
#include "sqleditor/widgets/editor_search_target.h"

#include "sqleditor/search_engine.h"
#include "sqleditor/text_lines.h"
#include "widgetkit/qscintilla.h"

#include <algorithm>

namespace rowcrate
{

namespace
{

using Sci = QsciScintillaBase;

// Strips the whole trailing run of CR and LF, so "a\r\n" becomes "a".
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
    // A column past the line end is clamped to it, so the offset never spills into the next line.
    // Example: on line "éx", column 1 re-encodes "é" as 2 bytes, giving lineStart + 2.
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
    // Decodes only the bytes before the caret and counts their UTF-16 units. Example: a caret 3
    // bytes into "éx" keeps "éx", which gives column 2.
    const QByteArray bytes = lineText(line).toUtf8().left(position - lineStart);
    return {line, static_cast<int>(QString::fromUtf8(bytes).size())};
}

void EditorSearchTarget::select(const TextRange &range, bool caretAtEnd)
{
    const long start = bytePosition(range.start);
    const long end = bytePosition(range.end());
    // The selected span is the same either way; caretAtEnd only decides which end holds the caret
    // and which holds the anchor.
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

QStringList EditorSearchTarget::allLines() const
{
    QStringList lines;
    const int count = lineCount();
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(lineText(i));
    return lines;
}

QString EditorSearchTarget::lineBreak() const
{
    // Any EOL mode other than CRLF or CR falls back to a lone LF.
    switch (m_editor.SendScintilla(Sci::SCI_GETEOLMODE)) {
    case Sci::SC_EOL_CRLF:
        return QStringLiteral("\r\n");
    case Sci::SC_EOL_CR:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\n");
    }
}

int EditorSearchTarget::replaceAll(const QString &pattern, const QString &replacement,
                                   const SearchOptions &options)
{
    const QStringList before = allLines();
    TextLines copy(before);
    copy.setCaret(caret());
    const int count = SearchEngine::replaceAll(copy, pattern, replacement, options);
    // With nothing replaced, the editor is left untouched: no undo step is added and the caret
    // does not move.
    if (count == 0)
        return 0;
    // The begin/end pair makes the whole write-back undo as one step.
    m_editor.beginUndoAction();
    replaceChangedLines(before, copy.lines());
    m_editor.endUndoAction();
    moveCaretIntoView(copy.caret());
    return count;
}

void EditorSearchTarget::replaceChangedLines(const QStringList &before, const QStringList &after)
{
    // Replacing never removes a line break, so `after` has at least as many lines. At least one
    // line of `before` stays in the changed range, so the range has a start and an end.
    const qsizetype oldCount = before.size();
    const qsizetype newCount = after.size();
    qsizetype first = 0;
    // Example: before {a,b,c} and after {a,X,c} stop with first = 1. The bound oldCount - 1 keeps
    // the last old line available to the range.
    while (first < oldCount - 1 && before[first] == after[first])
        ++first;
    qsizetype same = 0;
    while (same < oldCount - 1 - first && before[oldCount - 1 - same] == after[newCount - 1 - same])
        ++same;
    const qsizetype lastOld = oldCount - 1 - same;
    const qsizetype lastNew = newCount - 1 - same;

    const long start =
        m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    // The end is taken before lastOld's line break, so the break after the range survives. The
    // joined lines supply only the breaks between them, using the editor's own EOL mode.
    const long end =
        m_editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(lastOld));
    const QByteArray text = after.mid(first, lastNew - first + 1).join(lineBreak()).toUtf8();
    m_editor.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    // The length is given in UTF-8 bytes, which matches the byte positions of the target range.
    m_editor.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(text.size()),
                           text.constData());
}

} // namespace rowcrate

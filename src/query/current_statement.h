#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace rowcrate
{

/// The SQL a "Run query" executes from an editor.
///
/// With a selection, the selection unchanged. Otherwise the block of consecutive non-blank lines
/// that holds the caret; with the caret on a blank line, the nearest block above it or, when there
/// is none above, the first block below it. A blank line holds nothing but white space and control
/// characters. The block's lines are joined with CR LF; an empty editor, or one with only blank
/// lines, gives an empty text.
class CurrentStatement
{
  public:
    /// caretLine counts from 0; a line beyond the last reads as a blank line.
    static QString fromLines(const QStringList &lines, qsizetype caretLine,
                             const QString &selectedText = {});
    /// caretPosition is a UTF-16 offset into text; lines end in LF, CR LF or CR.
    static QString fromText(QStringView text, qsizetype caretPosition,
                            const QString &selectedText = {});
    /// The editor's lines: an empty text has none, a final line break ends an empty last line.
    static QStringList splitLines(QStringView text);
};

} // namespace rowcrate

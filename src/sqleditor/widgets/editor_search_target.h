#pragma once

#include "sqleditor/search_options.h"
#include "sqleditor/search_target.h"

#include <QStringList>

class QsciScintilla;

namespace rowcrate
{

/**
 * A SQL editor as a SearchTarget. The editor keeps UTF-8 bytes; positions are turned into
 * UTF-16 columns of each line and back. The editor is not owned and must outlive this.
 *
 * replaceAll() does not edit the editor match by match: every edit costs the editor time that
 * grows with the document, so thousands of replacements would take minutes. It replaces in a
 * copy of the lines and hands the editor the changed lines as one edit (one undo step).
 */
class EditorSearchTarget : public SearchTarget
{
  public:
    explicit EditorSearchTarget(QsciScintilla &editor) : m_editor(editor) {}

    int lineCount() const override;
    QString lineText(int line) const override;
    TextPosition caret() const override;
    void select(const TextRange &range, bool caretAtEnd) override;
    void replaceSelection(const QString &text) override;
    int visibleLineCount() const override;
    void moveCaretIntoView(const TextPosition &position) override;
    void scrollCaretIntoView() override;

    /// SearchEngine::replaceAll() over the editor's text, applied as one edit; the caret ends
    /// after the last replacement. Returns how many were replaced.
    int replaceAll(const QString &pattern, const QString &replacement,
                   const SearchOptions &options);

  private:
    long bytePosition(const TextPosition &position) const;
    QStringList allLines() const;
    void replaceChangedLines(const QStringList &before, const QStringList &after);
    QString lineBreak() const;

    QsciScintilla &m_editor;
};

} // namespace rowcrate

#pragma once

#include "sqleditor/search_target.h"

class QsciScintilla;

namespace rowcrate
{

/**
 * A SQL editor as a SearchTarget. The editor keeps UTF-8 bytes; positions are turned into
 * UTF-16 columns of each line and back. The editor is not owned and must outlive this.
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

  private:
    long bytePosition(const TextPosition &position) const;

    QsciScintilla &m_editor;
};

} // namespace rowcrate

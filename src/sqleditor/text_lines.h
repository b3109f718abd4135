#pragma once

#include "sqleditor/search_target.h"

#include <QStringList>

namespace rowcrate
{

/**
 * A text held as a list of lines, with a caret and a selection anchor: a SearchTarget without a
 * view (it shows nothing, so scrolling only moves the caret). Replacing all matches in an editor
 * runs here and hands the editor one change, instead of one change per match.
 */
class TextLines : public SearchTarget
{
  public:
    explicit TextLines(QStringList lines);
    /// Splits at LF; CR LF and CR count as line breaks too.
    static TextLines fromText(const QString &text);

    const QStringList &lines() const { return m_lines; }
    /// The lines joined by LF.
    QString text() const;
    TextPosition anchor() const { return m_anchor; }
    /// Moves the caret and the anchor to `position`.
    void setCaret(const TextPosition &position);
    /// The selected text; empty when the selection spans lines.
    QString selectedText() const;

    int lineCount() const override { return static_cast<int>(m_lines.size()); }
    QString lineText(int line) const override { return m_lines.value(line); }
    TextPosition caret() const override { return m_caret; }
    void select(const TextRange &range, bool caretAtEnd) override;
    void replaceSelection(const QString &text) override;
    int visibleLineCount() const override { return 0; }
    void moveCaretIntoView(const TextPosition &position) override { setCaret(position); }
    void scrollCaretIntoView() override {}

  private:
    QStringList m_lines;
    TextPosition m_caret;
    TextPosition m_anchor;
};

} // namespace rowcrate

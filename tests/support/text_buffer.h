#pragma once

#include "sqleditor/text_lines.h"

#include <QList>

#include <stdexcept>

namespace rowcrate::test
{

/// TextLines with a view of `visibleLines` lines that records where it was scrolled, and that
/// stops a runaway replacement loop by throwing instead of hanging the test.
class TextBuffer : public TextLines
{
  public:
    static constexpr int kReplacementLimit = 10000;

    explicit TextBuffer(const QString &text) : TextLines(fromText(text)) {}

    void replaceSelection(const QString &inserted) override
    {
        if (++replacements > kReplacementLimit)
            throw std::runtime_error("replacing does not end");
        TextLines::replaceSelection(inserted);
    }
    int visibleLineCount() const override { return visibleLines; }
    void moveCaretIntoView(const TextPosition &position) override
    {
        viewMoves.append(position);
        TextLines::moveCaretIntoView(position);
    }
    void scrollCaretIntoView() override { viewMoves.append(caret()); }

    int visibleLines = 10;
    int replacements = 0;
    /// Every place the caret was scrolled into view, in order.
    QList<TextPosition> viewMoves;
};

} // namespace rowcrate::test

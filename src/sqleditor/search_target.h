#pragma once

#include "sqleditor/text_range.h"

#include <QString>

namespace rowcrate
{

/**
 * The text a search works on, as an editor offers it: its lines, the caret, a selection that
 * can be replaced, and enough of the view to bring a place into sight. Lines are given without
 * their line breaks; positions count UTF-16 code units.
 */
class SearchTarget
{
  public:
    virtual ~SearchTarget() = default;

    virtual int lineCount() const = 0;
    virtual QString lineText(int line) const = 0;
    virtual TextPosition caret() const = 0;
    /// Selects `range`, with the caret at its end or at its start.
    virtual void select(const TextRange &range, bool caretAtEnd) = 0;
    /// Replaces the selection by `text` and leaves the caret right after the inserted text.
    virtual void replaceSelection(const QString &text) = 0;

    /// How many whole lines the view shows at once.
    virtual int visibleLineCount() const = 0;
    /// Moves the caret to `position`, dropping the selection, and scrolls it into view.
    virtual void moveCaretIntoView(const TextPosition &position) = 0;
    /// Scrolls the caret into view without moving it.
    virtual void scrollCaretIntoView() = 0;
};

} // namespace rowcrate

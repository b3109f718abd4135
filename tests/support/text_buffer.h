#pragma once

#include "sqleditor/search_target.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace rowcrate::test
{

/// A plain text as a SearchTarget: lines, a caret and an anchor. It records how the view was
/// moved, and stops a runaway replacement loop by throwing instead of hanging the test.
class TextBuffer : public SearchTarget
{
  public:
    static constexpr int kReplacementLimit = 10000;

    explicit TextBuffer(const QString &text) : m_lines(text.split(QLatin1Char('\n'))) {}

    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    void setCaret(TextPosition position) { m_anchor = m_caret = position; }
    TextPosition anchor() const { return m_anchor; }
    QString selectedText() const
    {
        if (m_anchor.line != m_caret.line)
            return {};
        const auto [from, to] = std::minmax(m_anchor.column, m_caret.column);
        return m_lines[m_caret.line].mid(from, to - from);
    }

    int lineCount() const override { return static_cast<int>(m_lines.size()); }
    QString lineText(int line) const override { return m_lines.value(line); }
    TextPosition caret() const override { return m_caret; }
    void select(const TextRange &range, bool caretAtEnd) override
    {
        m_anchor = caretAtEnd ? range.start : range.end();
        m_caret = caretAtEnd ? range.end() : range.start;
    }
    void replaceSelection(const QString &inserted) override
    {
        if (++replacements > kReplacementLimit)
            throw std::runtime_error("replacing does not end");
        const TextPosition from = std::min(m_anchor, m_caret);
        const TextPosition to = std::max(m_anchor, m_caret);
        const QString before = m_lines[from.line].left(from.column);
        const QString after = m_lines[to.line].mid(to.column);
        for (int i = to.line; i > from.line; --i)
            m_lines.removeAt(i);
        const QStringList parts = inserted.split(QLatin1Char('\n'));
        m_lines[from.line] = before + parts.first();
        for (int i = 1; i < parts.size(); ++i)
            m_lines.insert(from.line + i, parts[i]);
        const int lastLine = from.line + static_cast<int>(parts.size()) - 1;
        m_caret = {lastLine, static_cast<int>(m_lines[lastLine].size())};
        m_lines[lastLine] += after;
        m_anchor = m_caret;
    }
    int visibleLineCount() const override { return visibleLines; }
    void moveCaretIntoView(const TextPosition &position) override
    {
        viewMoves.append(position);
        setCaret(position);
    }
    void scrollCaretIntoView() override { viewMoves.append(m_caret); }

    int visibleLines = 10;
    int replacements = 0;
    /// Every place the caret was scrolled into view, in order.
    QList<TextPosition> viewMoves;

  private:
    QStringList m_lines;
    TextPosition m_caret;
    TextPosition m_anchor;
};

} // namespace rowcrate::test

#pragma once

#include "sqleditor/search_options.h"
#include "sqleditor/text_range.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace rowcrate
{

class SearchTarget;

/**
 * Finds a pattern in a text line by line; a match never spans a line break, so a pattern that
 * holds one (or an empty pattern) never matches. Without case sensitivity both sides are
 * compared upper-cased, one UTF-16 code unit at a time. With whole words a match counts only
 * when each of its neighbours is a line boundary or a word separator (isWordSeparator()).
 * The direction and the start of a search are the caller's; the options' `backwards` and
 * `entireDocument` are not looked at here.
 */
class TextSearch
{
  public:
    TextSearch(const QString &pattern, const SearchOptions &options);

    /// False for a pattern that can never match.
    bool canMatch() const { return m_canMatch; }
    int patternLength() const { return static_cast<int>(m_pattern.size()); }

    /// The first match that starts at or after `from`.
    std::optional<TextRange> findForward(const SearchTarget &text, TextPosition from) const;
    /// The last match that starts before `limit`; with `endAtLimit` the match must also end at
    /// or before `limit`.
    std::optional<TextRange> findBackward(const SearchTarget &text, TextPosition limit,
                                          bool endAtLimit) const;

    /// The first match in `line` starting at or after `from`, or -1.
    qsizetype indexIn(QStringView line, qsizetype from) const;
    /// The last match in `line` starting at or before `last`, or -1.
    qsizetype lastIndexIn(QStringView line, qsizetype last) const;

    /// Tab, line feed, carriage return, blank and $ % & , . / : ; < = >.
    static bool isWordSeparator(QChar c);

  private:
    bool isWholeWord(QStringView line, qsizetype start) const;
    QString prepared(QStringView line) const;

    QString m_pattern;
    SearchOptions m_options;
    bool m_canMatch = false;
};

} // namespace rowcrate

#pragma once

#include "sqleditor/search_options.h"
#include "sqleditor/text_range.h"

#include <QString>

#include <optional>

namespace rowcrate
{

class SearchTarget;

/**
 * Find and replace over a SearchTarget, with the search window's rules.
 *
 * A search starts at the caret, or with `entireDocument` at the start of the text (at its end
 * when searching backwards), and does not wrap around. Forwards it takes the first match that
 * starts at or after that place and leaves the caret at the match's end; backwards it takes the
 * last match that starts before it and leaves the caret at the match's start, so repeating a
 * search steps on to the next (or previous) match.
 *
 * Replacing all always ends: after the first match, each further search continues beyond the
 * text just inserted (forwards after it, backwards only in front of it), so neither a
 * replacement that contains the pattern nor `entireDocument` can make it find its own output.
 */
class SearchEngine
{
  public:
    /// Selects the next match and returns it; the selection stays as it was when there is none.
    static std::optional<TextRange> find(SearchTarget &target, const QString &pattern,
                                         const SearchOptions &options);
    /// Whether the pattern matches anywhere in the text, whatever the caret and the direction:
    /// tells "not in the text at all" from "no further match" after find() found nothing.
    static bool occurs(const SearchTarget &target, const QString &pattern,
                       const SearchOptions &options);
    /// find(), then brings the match into view near the middle of the view (reveal()).
    static std::optional<TextRange> findAndReveal(SearchTarget &target, const QString &pattern,
                                                  const SearchOptions &options);
    /// Replaces every match from the search's start on; returns how many were replaced.
    static int replaceAll(SearchTarget &target, const QString &pattern, const QString &replacement,
                          const SearchOptions &options);

    /// Scrolls so that the selected `match` does not sit on the view's bottom line: the caret
    /// first goes to revealLine() and into view, then back to the match, which is selected again.
    static void reveal(SearchTarget &target, const TextRange &match, bool caretAtEnd);
    /// Half a view below `matchLine`, or the last line when that lies beyond the text.
    static int revealLine(int matchLine, int visibleLines, int lineCount);
};

} // namespace rowcrate

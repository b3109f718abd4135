/*
 * Builds a TextSearch from the pattern and options on each call and runs it over a SearchTarget
 * through firstMatch, which picks the starting place and direction. find selects a match with the
 * caret on its far side in the search direction, so a repeated call starts beyond it.
 * findAndReveal adds scrolling through reveal and revealLine. replaceAll alternates select and
 * replaceSelection, then searches on from the new caret or in front of the replaced match.
 */
#include "sqleditor/search_engine.h"

#include "sqleditor/search_target.h"
#include "sqleditor/text_search.h"

#include <algorithm>

namespace rowcrate
{

namespace
{

TextPosition endOfText(const SearchTarget &target)
{
    const int last = std::max(target.lineCount() - 1, 0);
    return {last, static_cast<int>(target.lineText(last).size())};
}

std::optional<TextRange> firstMatch(const SearchTarget &target, const TextSearch &search,
                                    const SearchOptions &options)
{
    if (options.backwards) {
        // Passing false lets a match count when it starts before the limit even if it runs past
        // it, so a match that contains the caret is found.
        const TextPosition limit = options.entireDocument ? endOfText(target) : target.caret();
        return search.findBackward(target, limit, false);
    }
    const TextPosition from = options.entireDocument ? TextPosition{} : target.caret();
    return search.findForward(target, from);
}

} // namespace

std::optional<TextRange> SearchEngine::find(SearchTarget &target, const QString &pattern,
                                            const SearchOptions &options)
{
    const TextSearch search(pattern, options);
    const std::optional<TextRange> match = firstMatch(target, search, options);
    if (match)
        target.select(*match, !options.backwards);
    return match;
}

bool SearchEngine::occurs(const SearchTarget &target, const QString &pattern,
                          const SearchOptions &options)
{
    return TextSearch(pattern, options).findForward(target, TextPosition{}).has_value();
}

std::optional<TextRange> SearchEngine::findAndReveal(SearchTarget &target, const QString &pattern,
                                                     const SearchOptions &options)
{
    const std::optional<TextRange> match = find(target, pattern, options);
    if (match)
        reveal(target, *match, !options.backwards);
    return match;
}

int SearchEngine::replaceAll(SearchTarget &target, const QString &pattern,
                             const QString &replacement, const SearchOptions &options)
{
    const TextSearch search(pattern, options);
    int count = 0;
    std::optional<TextRange> match = firstMatch(target, search, options);
    while (match) {
        target.select(*match, !options.backwards);
        target.replaceSelection(replacement);
        ++count;
        // Only text that was there before is searched again: the rest of the text after the
        // insertion, or the part in front of it.
        match = options.backwards ? search.findBackward(target, match->start, true)
                                  : search.findForward(target, target.caret());
    }
    return count;
}

void SearchEngine::reveal(SearchTarget &target, const TextRange &match, bool caretAtEnd)
{
    const int line = revealLine(match.start.line, target.visibleLineCount(), target.lineCount());
    // Putting the caret half a view below first scrolls the view beyond the match, so the later
    // scroll back to the match does not leave it on the bottom edge.
    target.moveCaretIntoView({line, 0});
    target.select(match, caretAtEnd);
    target.scrollCaretIntoView();
}

int SearchEngine::revealLine(int matchLine, int visibleLines, int lineCount)
{
    return std::max(0, std::min(matchLine + std::max(visibleLines, 0) / 2, lineCount - 1));
}

} // namespace rowcrate

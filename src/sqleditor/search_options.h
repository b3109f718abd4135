#pragma once

namespace rowcrate
{

/// The choices of a text search, as the search window's four boxes set them.
struct SearchOptions {
    bool caseSensitive = false;
    bool wholeWords = false;
    bool backwards = false;
    /// Every search starts at the text's edge (the start, or the end when searching backwards)
    /// instead of at the caret.
    bool entireDocument = false;

    friend bool operator==(const SearchOptions &, const SearchOptions &) = default;
};

} // namespace rowcrate

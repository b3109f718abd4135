#pragma once

#include <compare>

namespace rowcrate
{

/// A place in a text: a line (from 0) and a column in UTF-16 code units (from 0).
struct TextPosition {
    int line = 0;
    int column = 0;

    friend auto operator<=>(const TextPosition &, const TextPosition &) = default;
};

/// A run of characters within one line.
struct TextRange {
    TextPosition start;
    int length = 0;

    TextPosition end() const { return {start.line, start.column + length}; }

    friend bool operator==(const TextRange &, const TextRange &) = default;
};

} // namespace rowcrate

#pragma once

#include "core/memory_table.h"

#include <array>
#include <vector>

namespace rowcrate {

/// Finds the rows of a column whose display texts are the longest, without
/// building the texts, so that sizing a column to its content only needs to
/// measure a handful of texts with font metrics.
///
/// Lengths match MemoryTable::displayText() exactly.
/// Text columns can be ranked by an estimated pixel width instead (the sum of
/// per-character advances), since in a proportional font a text with fewer
/// characters may be the wider one. One pass over the column, no allocation
/// per row.
class ColumnContentScanner
{
public:
    /// Advance of each ASCII character and one advance for every other character.
    struct GlyphWidths {
        std::array<int, 128> ascii{};
        int other = 1;
    };

    /// Characters of MemoryTable::displayText(row, col); 0 for NULL.
    static qsizetype displayLength(const MemoryTable &table, qsizetype row, int col);
    /// Characters of an integer's display text.
    static qsizetype integerLength(qint64 value);
    /// Characters of a float's display text, as displayLength() counts them.
    static qsizetype floatLength(double value);
    /// Characters of a date, time or date-time display text of that type.
    static qsizetype dateTimeLength(FieldType type, qint64 msecs);

    /// Up to maxRows physical rows with the longest non-empty display texts,
    /// longest first; among equal lengths the earlier row wins. With glyph
    /// widths, text columns are ranked by estimated width.
    static std::vector<qsizetype> longestRows(const MemoryTable &table, int col, int maxRows,
                                              const GlyphWidths *glyphs = nullptr);
};

} // namespace rowcrate

#pragma once

#include "core/memory_table.h"
#include "query/column_content_scanner.h"
#include "query/column_layout.h"

#include <QStringView>

namespace rowcrate
{

/// A column layout fitted to a table's content where no font can be measured (the command-line
/// tool): each column as wide as its caption or its widest text, plus the grid's cell padding,
/// the rule the viewer sizes local-SQL results by. Texts are measured with the advances of the
/// viewer's default grid font (a 9-point sans-serif face at 96 dpi); the few widest candidates
/// of each column come from ColumnContentScanner. Widths stay between kMinWidth and kMaxWidth,
/// so one long memo cannot push every other column out of sight. The row identifier column
/// stays hidden at the default width.
class ColumnWidthFitter
{
  public:
    static constexpr int kMinWidth = 24;
    static constexpr int kMaxWidth = 480;
    /// Focus-frame margin plus one on both sides, and 5 pixels, as the viewer pads.
    static constexpr int kPadding = 11;
    /// Candidates measured per column, as many as the viewer measures.
    static constexpr int kMeasuredTexts = 16;

    /// The default grid font's advances: printable ASCII measured, one advance for the rest.
    static const ColumnContentScanner::GlyphWidths &defaultGlyphs();
    /// Estimated pixel width of a text in that font.
    static int textWidth(QStringView text, const ColumnContentScanner::GlyphWidths &glyphs);
    /// Width of one field's column: caption or widest value, padded and bounded.
    static int fittedWidth(const MemoryTable &table, int col,
                           const ColumnContentScanner::GlyphWidths &glyphs = defaultGlyphs());
    /// The same from the caption and the candidate texts (ColumnWidthAccumulator).
    static int fittedWidth(const QString &caption, const std::vector<QString> &texts,
                           const ColumnContentScanner::GlyphWidths &glyphs = defaultGlyphs());
    /// A layout for the table's fields in their order: ascending, unsorted, in place, visible
    /// (but the row identifier), fitted widths.
    static ColumnLayout fit(const MemoryTable &table);
};

} // namespace rowcrate

/*
 * Estimates column widths without a real font. A fixed table of per-character advances stands in
 * for the grid font, and textWidth() sums those advances over a text. fittedWidth() takes the
 * widest of the caption and the candidate texts, then pads and bounds it, and fit() builds a whole
 * layout from those widths.
 */
#include "query/column_width_fitter.h"

#include "core/row_identifier.h"

#include <algorithm>

namespace rowcrate
{

namespace
{

ColumnContentScanner::GlyphWidths makeDefaultGlyphs()
{
    // Advances of " " to "~" in the viewer's default grid font (DejaVu Sans 9 pt, 12 px).
    constexpr int kPrintable[95] = {
        4, 5, 6, 10, 8,  11, 9,  3,  5,  5, 6, 10, 4, 4, 4,  4,  8, 8, 8, 8, 8, 8,  8, 8,
        8, 8, 4, 4,  10, 10, 10, 6,  12, 8, 8, 8,  9, 8, 7,  9,  9, 4, 4, 8, 7, 10, 9, 9,
        7, 9, 8, 8,  7,  9,  8,  12, 8,  7, 8, 5,  4, 5, 10, 6,  6, 7, 8, 7, 8, 7,  4, 8,
        8, 3, 3, 7,  3,  12, 8,  7,  8,  8, 5, 6,  5, 8, 7,  10, 7, 7, 6, 8, 4, 8,  10};
    ColumnContentScanner::GlyphWidths glyphs;
    // The fill covers the control characters below 32 and 127, which the loop below leaves at 4.
    glyphs.ascii.fill(4);
    for (int c = 32; c < 127; ++c)
        glyphs.ascii[static_cast<size_t>(c)] = kPrintable[c - 32];
    // Accented Latin letters are about 8 pixels, wide scripts about 12.
    glyphs.other = 10;
    return glyphs;
}

} // namespace

const ColumnContentScanner::GlyphWidths &ColumnWidthFitter::defaultGlyphs()
{
    // A function-local static: it is built once, on the first call, and shared by every later
    // caller.
    static const ColumnContentScanner::GlyphWidths glyphs = makeDefaultGlyphs();
    return glyphs;
}

int ColumnWidthFitter::textWidth(QStringView text, const ColumnContentScanner::GlyphWidths &glyphs)
{
    qsizetype width = 0;
    for (const QChar c : text) {
        // Each UTF-16 unit is measured on its own, so a character outside the Basic Multilingual
        // Plane counts glyphs.other twice.
        width += c.unicode() < 128 ? glyphs.ascii[c.unicode()] : glyphs.other;
        // Stopping once past kMaxWidth bounds the work on long texts; the result may exceed
        // kMaxWidth by one advance, which fittedWidth clamps away.
        if (width > kMaxWidth)
            break;
    }
    return static_cast<int>(width);
}

int ColumnWidthFitter::fittedWidth(const MemoryTable &table, int col,
                                   const ColumnContentScanner::GlyphWidths &glyphs)
{
    std::vector<QString> texts;
    for (const qsizetype row :
         ColumnContentScanner::longestRows(table, col, kMeasuredTexts, &glyphs))
        texts.push_back(table.displayText(row, col));
    return fittedWidth(table.field(col).label(), texts, glyphs);
}

int ColumnWidthFitter::fittedWidth(const QString &caption, const std::vector<QString> &texts,
                                   const ColumnContentScanner::GlyphWidths &glyphs)
{
    int widest = textWidth(caption, glyphs);
    for (const QString &text : texts)
        widest = std::max(widest, textWidth(text, glyphs));
    // Example: a widest text of 5 pixels gives 16, which is raised to 24; one of 600 gives 611,
    // which is cut to 480.
    return std::clamp(widest + kPadding, kMinWidth, kMaxWidth);
}

ColumnLayout ColumnWidthFitter::fit(const MemoryTable &table)
{
    ColumnLayout layout;
    layout.columns.resize(static_cast<size_t>(table.fieldCount()));
    for (int f = 0; f < table.fieldCount(); ++f) {
        ColumnLayout::Column &column = layout.columns[static_cast<size_t>(f)];
        const bool identifier = isRowIdentifierField(table.field(f).name);
        column.ascending = true;
        column.visible = !identifier && table.field(f).visible;
        column.sorted = false;
        column.position = f;
        // The identifier column's width is not set here and keeps the value a fresh
        // ColumnLayout::Column starts with.
        if (!identifier)
            column.width = fittedWidth(table, f);
    }
    return layout;
}

} // namespace rowcrate

/*
 * Tests ColumnWidthFitter::fit, which builds a ColumnLayout with one width per field. A width is
 * the wider of the caption and the widest value as the grid shows it, measured with proportional
 * glyph advances plus kPadding and capped at kMaxWidth. Fitted columns are visible and keep their
 * field order, while the row identifier field stays hidden.
 */
#include "query/column_width_fitter.h"

#include <gtest/gtest.h>

using namespace rowcrate;

TEST(ColumnWidthFitter, WidthsFollowCaptionOrContentWithinBounds)
{
    MemoryTable t;
    t.setFields({FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc),
                 FieldDef::of("n", FieldType::Integer),
                 FieldDef::of("customer_reference", FieldType::Integer),
                 FieldDef::of("memo", FieldType::WideMemo),
                 FieldDef::of("empty", FieldType::WideString, 10),
                 FieldDef::of("at", FieldType::DateTime)});
    for (int i = 0; i < 3; ++i) {
        const qsizetype r = t.appendRow();
        t.setInt(r, 1, 1234567890LL * (i + 1));
        t.setInt(r, 2, i);
        t.setText(r, 3, i == 1 ? QString(4000, QChar(u'm')) : QStringLiteral("short"));
        // Every row gets the same timestamp, so the expected width follows from its shown text
        // alone.
        t.setDateTimeMsecs(r, 5, 1'500'000'000'000LL);
    }
    const auto &glyphs = ColumnWidthFitter::defaultGlyphs();
    const auto width = [&](QStringView text) {
        // Expected widths are computed with the fitter's own glyph table and padding, so the cases
        // do not depend on the numbers in that table.
        return ColumnWidthFitter::textWidth(text, glyphs) + ColumnWidthFitter::kPadding;
    };
    const ColumnLayout layout = ColumnWidthFitter::fit(t);
    ASSERT_EQ(layout.columns.size(), 6u);

    struct Case {
        int field;
        int width;
        const char *why;
    };
    const Case cases[] = {
        {1, width(u"3703703670"), "the widest value when it is wider than the caption"},
        {2, width(u"customer_reference"), "the caption when it is wider than the values"},
        {3, ColumnWidthFitter::kMaxWidth, "one long memo does not push everything else away"},
        {4, width(u"empty"), "a column of NULLs still shows its caption"},
        {5, width(u"2017-07-14 02:40:00"), "date-times as the grid shows them"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(layout.columns[static_cast<size_t>(c.field)].width, c.width) << c.why;
        EXPECT_EQ(layout.columns[static_cast<size_t>(c.field)].visible, true) << c.why;
        // Each fitted column's position equals its field index, so fitting keeps the table's field
        // order.
        EXPECT_EQ(layout.columns[static_cast<size_t>(c.field)].position, c.field) << c.why;
    }
    EXPECT_EQ(layout.columns[0].visible, false) << "the row identifier stays hidden";
    EXPECT_GT(width(u"WWW"), width(u"iii")) << "proportional advances, not a character count";
}

/*
 * Checks DefaultColumnWidth::characters, the number of characters a results column gets by default
 * for a field. A table of cases covers several outcomes: the width follows the field's size, a
 * type without a size gets a fixed width, and a field's own displayWidth wins when set. The width
 * is also capped at kMaxCharacters and never drops below one. A second test fills one MemoryTable
 * row with date, time, date-time and boolean values and requires each width to equal the length of
 * the text displayText shows for that cell.
 */
#include "query/default_column_width.h"

#include "core/memory_table.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

// Takes the field by value so a FieldDef::of result inside the case table can get a displayWidth
// in one expression.
FieldDef withWidth(FieldDef field, int displayWidth)
{
    field.displayWidth = displayWidth;
    return field;
}

TEST(DefaultColumnWidth, FollowsTheFieldsCapacityOrTheLengthOfItsShownText)
{
    const struct {
        const char *label;
        FieldDef field;
        int characters;
    } cases[] = {
        {"string", FieldDef::of("s", FieldType::String, 20), 20},
        // What table files written by the command-line tool hold.
        {"wide string", FieldDef::of("name", FieldType::WideString, 17), 17},
        {"wide string without size", FieldDef::of("w", FieldType::WideString), 10},
        {"fixed wide char", FieldDef::of("c", FieldType::FixedWideChar, 3), 3},
        {"date", FieldDef::of("d", FieldType::Date), 10},
        {"time", FieldDef::of("t", FieldType::Time), 8},
        {"date-time", FieldDef::of("dt", FieldType::DateTime), 19},
        {"time stamp", FieldDef::of("ts", FieldType::SQLTimeStamp), 19},
        {"boolean", FieldDef::of("b", FieldType::Boolean), 5},
        {"integer", FieldDef::of("i", FieldType::LargeInt), 10},
        {"float", FieldDef::of("f", FieldType::Float), 10},
        {"memo", FieldDef::of("m", FieldType::Memo), 10},
        {"own display width wins", withWidth(FieldDef::of("w", FieldType::WideString, 30), 7), 7},
        {"own width on a date-time", withWidth(FieldDef::of("dt", FieldType::DateTime), 12), 12},
        {"capped", FieldDef::of("s", FieldType::String, 200), DefaultColumnWidth::kMaxCharacters},
        {"never below one", withWidth(FieldDef::of("s", FieldType::String, 5), 0), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DefaultColumnWidth::characters(c.field), c.characters) << c.label;
}

TEST(DefaultColumnWidth, DateAndTimeColumnsFitTheTextsTheGridShows)
{
    MemoryTable table;
    table.setFields({FieldDef::of("d", FieldType::Date), FieldDef::of("t", FieldType::Time),
                     FieldDef::of("dt", FieldType::DateTime),
                     FieldDef::of("b", FieldType::Boolean)});
    const qsizetype row = table.appendRow();
    // Whole seconds, as most values have: milliseconds widen the text by four characters.
    const QDateTime when(QDate(2019, 12, 31), QTime(23, 59, 58), Qt::UTC);
    // Only the first three columns take the date-time value; column 3 is the boolean, set
    // separately, and the width loop below still checks all four fields.
    for (int col = 0; col < 3; ++col)
        table.setDateTime(row, col, when);
    table.setBool(row, 3, false);
    for (int col = 0; col < table.fieldCount(); ++col)
        EXPECT_EQ(DefaultColumnWidth::characters(table.field(col)),
                  table.displayText(row, col).size())
            << table.field(col).name.toStdString();
}

} // namespace

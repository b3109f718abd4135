/*
 * Turns a field's metadata into a default column width in characters: an explicit display width
 * wins, otherwise typeCharacters() chooses by type, and the result is clamped to
 * 1..kMaxCharacters.
 */
#include "query/default_column_width.h"

#include <algorithm>

namespace rowcrate
{

namespace
{

// Lengths of the texts MemoryTable::displayText() writes for these types.
constexpr int kDateChars = 10;     // yyyy-MM-dd
constexpr int kTimeChars = 8;      // HH:mm:ss
constexpr int kDateTimeChars = 19; // yyyy-MM-dd HH:mm:ss
constexpr int kBooleanChars = 5;   // False

int typeCharacters(const FieldDef &field)
{
    switch (field.type) {
    case FieldType::String:
    case FieldType::String2:
    case FieldType::WideString:
    case FieldType::FixedChar:
    case FieldType::FixedWideChar:
    case FieldType::Guid:
        // A size of 0 or less, as for memo-like text, falls back to the format default.
        return field.size > 0 ? field.size : field.defaultDisplayWidth();
    case FieldType::Date:
        return kDateChars;
    case FieldType::Time:
        return kTimeChars;
    case FieldType::DateTime:
    case FieldType::SQLTimeStamp:
    case FieldType::TimeStampOffset:
        return kDateTimeChars;
    case FieldType::Boolean:
        return kBooleanChars;
    default:
        return field.defaultDisplayWidth();
    }
}

} // namespace

int DefaultColumnWidth::characters(const FieldDef &field)
{
    const int chars = field.displayWidth >= 0 ? field.displayWidth : typeCharacters(field);
    // Example: a string of size 255 gives 40; a display width of 0 counts as set and becomes 1.
    return std::clamp(chars, 1, kMaxCharacters);
}

} // namespace rowcrate

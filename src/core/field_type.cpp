/*
 * Maps field type codes to the names that record streams write, and back, and sorts types into the
 * classes that writers and memory tables use. Names come from a table indexed by type code, so
 * kTypeNames must hold one entry per FieldType value, in enum order. Codes 40 and 41 repeat the
 * names of 36 and 1. Kind names work the same way, using FieldKind and a five-entry table.
 */
#include "core/field_type.h"

#include <array>

namespace rowcrate {

namespace {

// Entry i is the name of type code i. The array's size of kFieldTypeCount makes the compiler
// reject a list that is too long.
constexpr std::array<const char *, kFieldTypeCount> kTypeNames = {
    "Unknown",     "String",      "SmallInt",   "Integer",      "Word",
    "Boolean",     "Float",       "Currency",   "BCD",          "Date",
    "Time",        "DateTime",    "Bytes",      "VarBytes",     "AutoInc",
    "Blob",        "Memo",        "Graphic",    "FmtMemo",      "ParadoxOle",
    "dBaseOle",    "TypedBinary", "Cursor",     "FixedChar",    "WideString",
    "LargeInt",    "ADT",         "Array",      "Reference",    "DataSet",
    "HugeBlob",    "HugeClob",    "Variant",    "Interface",    "Dispatch",
    "Guid",        "SQLTimeStamp", "FMTBcdField", "FixedWideChar", "WideMemo",
    "SQLTimeStamp", "String",     "LongWord",   "ShortInt",     "Byte",
    "Extended",    "Connection",  "Params",     "Stream",
};

constexpr std::array<const char *, 5> kKindNames = {"Data", "Calculated", "Lookup",
                                                    "InternalCalc", "Aggregate"};

} // namespace

QString fieldTypeName(FieldType type)
{
    const int code = static_cast<int>(type);
    // A code out of range, for example one cast from a number read elsewhere, gets "Unknown", the
    // name of code 0.
    if (code < 0 || code >= kFieldTypeCount)
        return QStringLiteral("Unknown");
    return QString::fromLatin1(kTypeNames[code]);
}

std::optional<FieldType> fieldTypeFromName(QStringView name)
{
    // Scans in code order and returns the first match, so "SQLTimeStamp" always gives 36 and
    // "String" gives 1. Codes 40 and 41 never come back from a name.
    for (int code = 0; code < kFieldTypeCount; ++code) {
        if (name.compare(QLatin1StringView(kTypeNames[code]), Qt::CaseInsensitive) == 0)
            return static_cast<FieldType>(code);
    }
    return std::nullopt;
}

bool isReadableFieldType(FieldType type)
{
    const int code = static_cast<int>(type);
    // Rejected codes are 0, 22, 28, 29, 32 to 34 and 46 to 48; every other code from String to
    // Extended passes.
    return (code >= 1 && code <= 21) || (code >= 23 && code <= 27) || code == 30 || code == 31
           || (code >= 35 && code <= 45);
}

bool isTextType(FieldType type)
{
    // Guid counts as text here, and so does String2, which is written under a second "String"
    // name.
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::HugeClob:
    case FieldType::Guid:
    case FieldType::FixedWideChar:
    case FieldType::WideMemo:
    case FieldType::String2:
        return true;
    default:
        return false;
    }
}

bool isBinaryType(FieldType type)
{
    switch (type) {
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
    case FieldType::HugeBlob:
        return true;
    default:
        return false;
    }
}

ValueClass valueClass(FieldType type)
{
    // Text is checked before binary and Boolean, so any remaining type, including numbers and
    // dates, is Other.
    if (isTextType(type))
        return ValueClass::Text;
    if (isBinaryType(type))
        return ValueClass::Binary;
    if (type == FieldType::Boolean)
        return ValueClass::Boolean;
    return ValueClass::Other;
}

StorageClass storageClass(FieldType type)
{
    // As in valueClass, text and binary types are settled first, so the switch below sees only the
    // rest. Boolean is stored as an integer. Types in neither group, such as Cursor or Variant,
    // get None.
    if (isTextType(type))
        return StorageClass::Text;
    if (isBinaryType(type))
        return StorageClass::Bytes;
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Boolean:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::LongWord:
    case FieldType::ShortInt:
    case FieldType::Byte:
        return StorageClass::Int;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcdField:
    case FieldType::Extended:
        return StorageClass::Float;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::SQLTimeStamp:
    case FieldType::TimeStampOffset:
        return StorageClass::DateTime;
    default:
        return StorageClass::None;
    }
}

QString fieldKindName(FieldKind kind)
{
    const int code = static_cast<int>(kind);
    // A kind out of range falls back to "Data", the same fallback fieldKindFromName uses for
    // unknown names.
    if (code < 0 || code >= static_cast<int>(kKindNames.size()))
        return QStringLiteral("Data");
    return QString::fromLatin1(kKindNames[code]);
}

FieldKind fieldKindFromName(QStringView name)
{
    for (int code = 0; code < static_cast<int>(kKindNames.size()); ++code) {
        if (name.compare(QLatin1StringView(kKindNames[code]), Qt::CaseInsensitive) == 0)
            return static_cast<FieldKind>(code);
    }
    return FieldKind::Data;
}

} // namespace rowcrate

#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace rowcrate {

/// Column types of a memory table. The numeric value is the type code that
/// record streams write by name; the order must never change.
enum class FieldType : int {
    Unknown = 0,
    String = 1,
    SmallInt = 2,
    Integer = 3,
    Word = 4,
    Boolean = 5,
    Float = 6,
    Currency = 7,
    BCD = 8,
    Date = 9,
    Time = 10,
    DateTime = 11,
    Bytes = 12,
    VarBytes = 13,
    AutoInc = 14,
    Blob = 15,
    Memo = 16,
    Graphic = 17,
    FmtMemo = 18,
    ParadoxOle = 19,
    DBaseOle = 20,
    TypedBinary = 21,
    Cursor = 22,
    FixedChar = 23,
    WideString = 24,
    LargeInt = 25,
    ADT = 26,
    Array = 27,
    Reference = 28,
    DataSet = 29,
    HugeBlob = 30,
    HugeClob = 31,
    Variant = 32,
    Interface = 33,
    Dispatch = 34,
    Guid = 35,
    SQLTimeStamp = 36,
    FMTBcdField = 37,
    FixedWideChar = 38,
    WideMemo = 39,
    TimeStampOffset = 40, // written as a second "SQLTimeStamp"
    String2 = 41,         // written as a second "String"
    LongWord = 42,
    ShortInt = 43,
    Byte = 44,
    Extended = 45,
    Connection = 46,
    Params = 47,
    Stream = 48,
};

inline constexpr int kFieldTypeCount = 49;

/// How a record stream writes a non-NULL value of a type.
enum class ValueClass { Text, Binary, Boolean, Other };

/// How a memory table stores the values of a type.
enum class StorageClass { Int, Float, DateTime, Text, Bytes, None };

/// Column kinds; all columns this program writes are Data.
enum class FieldKind : int { Data = 0, Calculated, Lookup, InternalCalc, Aggregate };

/// The stream name of a type (duplicates included: 40 is "SQLTimeStamp", 41 "String").
QString fieldTypeName(FieldType type);
/// First type whose name matches, ignoring case; nullopt for an unknown name.
std::optional<FieldType> fieldTypeFromName(QStringView name);
/// Whether a record stream reader accepts a column of this type.
bool isReadableFieldType(FieldType type);

ValueClass valueClass(FieldType type);
StorageClass storageClass(FieldType type);
bool isTextType(FieldType type);
bool isBinaryType(FieldType type);

QString fieldKindName(FieldKind kind);
/// Matches ignoring case; an unknown name gives Data.
FieldKind fieldKindFromName(QStringView name);

} // namespace rowcrate

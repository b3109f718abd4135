/*
 * Picks the field type of one SQLite result column. Values gathers what the rows returned: which
 * storage kinds appeared, whether integers were all 0 or 1, the longest text in UTF-16 units, and
 * the shapes of date-time texts. decide() then tests the upper-cased declared type for substrings
 * in a fixed order. The first branch that matches keeps its type only if the gathered values fit
 * it; otherwise the values alone decide.
 */
#include "cli/source_column_typer.h"

#include "packages/date_time_text.h"

#include <algorithm>
#include <cstring>

namespace rowcrate
{

namespace
{

/// Length of the ASCII prefix, eight bytes at a time.
qsizetype asciiPrefix(QByteArrayView utf8)
{
    // Scans words while all eight bytes are ASCII; for "abcdefghé" the first word passes, i
    // becomes 8, and the byte loop stops at the lead byte of "é", returning 8.
    const char *p = utf8.data();
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        // memcpy reads the word without assuming the text is 8-byte aligned.
        std::memcpy(&word, p + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    return i;
}

/// UTF-16 units of a UTF-8 text: one per lead byte, two for 4-byte sequences.
qsizetype utf16Length(QByteArrayView utf8, qsizetype from)
{
    // Bytes before from are ASCII, so each already counts as one unit.
    qsizetype units = from;
    for (const char ch : utf8.sliced(from)) {
        const auto b = static_cast<unsigned char>(ch);
        // Continuation bytes (10xxxxxx) add nothing, so "é" (C3 A9) counts as 1.
        units += (b & 0xC0) != 0x80;
        // A lead byte of F0 or more starts a character outside the BMP, which needs a surrogate
        // pair: 4 bytes give 2 units.
        units += b >= 0xF0;
    }
    return units;
}

bool has(const QByteArray &upper, const char *word)
{
    return upper.contains(word);
}

FieldDef textField(const QString &name, const SourceColumnTyper::Values &v)
{
    if (v.maxTextLength > SourceColumnTyper::kMaxWideStringLength)
        return FieldDef::of(name, FieldType::WideMemo);
    // The width is at least 1, so a column that held only empty texts or no texts still gets a
    // valid WideString.
    return FieldDef::of(name, FieldType::WideString,
                        static_cast<int>(std::max<qsizetype>(1, v.maxTextLength)));
}

/// The type a date or time declaration gives when the values allow it.
std::optional<FieldType> dateTimeType(const QByteArray &upper, const SourceColumnTyper::Values &v)
{
    using T = SourceColumnTyper;
    // A column with no texts keeps textsAreDateTimes true and shapes 0, so an all-NULL date column
    // still takes the declared type.
    if (v.anyInt || v.anyReal || v.anyBlob || !v.textsAreDateTimes)
        return std::nullopt;
    const unsigned shapes = v.textShapes;
    const bool datesOnly = (shapes & ~unsigned(T::DateOnly | T::DateAndTime)) == 0;
    // DATETIME and TIMESTAMP are tested before DATE because "DATETIME" also contains "DATE".
    if (has(upper, "DATETIME") || has(upper, "TIMESTAMP"))
        return datesOnly ? std::optional(FieldType::DateTime) : std::nullopt;
    if (has(upper, "DATE")) {
        if (!datesOnly)
            return std::nullopt;
        // A mix of date-only and date-and-time texts widens to DateTime.
        return shapes == T::DateOnly || shapes == 0 ? FieldType::Date : FieldType::DateTime;
    }
    // Here the declaration names TIME but not DATE, so only time-only texts (or none) fit.
    if ((shapes & ~unsigned(T::TimeOnly)) == 0)
        return FieldType::Time;
    return std::nullopt;
}

} // namespace

void SourceColumnTyper::Values::addText(QByteArrayView utf8, bool checkDateTimes)
{
    anyText = true;
    const qsizetype ascii = asciiPrefix(utf8);
    // The fast path holds the whole text within the ASCII prefix; its byte count is then its
    // UTF-16 length.
    if (ascii == utf8.size()) {
        maxTextLength = std::max(maxTextLength, ascii);
    } else {
        // One non-ASCII text clears the flag for the whole column.
        textsAreAscii = false;
        maxTextLength = std::max(maxTextLength, utf16Length(utf8, ascii));
    }
    // Parsing stops after the first failure, because one failing text already rules out a date or
    // time type.
    if (!checkDateTimes || !textsAreDateTimes)
        return;
    if (!DateTimeText::parse(utf8)) {
        textsAreDateTimes = false;
        return;
    }
    // A colon as third byte marks a time-only text, a 10-byte text counts as date only, and
    // anything else counts as date and time.
    if (utf8.size() > 2 && utf8[2] == ':')
        textShapes |= TimeOnly;
    else if (utf8.size() == 10)
        textShapes |= DateOnly;
    else
        textShapes |= DateAndTime;
}

bool SourceColumnTyper::namesDateOrTime(QByteArrayView declaredType)
{
    const QByteArray upper = declaredType.toByteArray().toUpper();
    // "TIME" also matches TIMESTAMP and DATETIME.
    return has(upper, "DATE") || has(upper, "TIME");
}

FieldDef SourceColumnTyper::decide(const QString &name, QByteArrayView declaredType,
                                   const Values &v)
{
    const QByteArray upper = declaredType.toByteArray().toUpper();
    if (namesDateOrTime(declaredType)) {
        if (const auto type = dateTimeType(upper, v))
            return FieldDef::of(name, *type);
    } else if (has(upper, "BOOL")) {
        // NULL cells add nothing, so a BOOL column of only NULLs, 0s and 1s becomes Boolean.
        if (!v.anyReal && !v.anyText && !v.anyBlob && v.intsAreBooleans)
            return FieldDef::of(name, FieldType::Boolean);
    } else if (has(upper, "INT")) {
        if (!v.anyReal && !v.anyText && !v.anyBlob)
            return FieldDef::of(name, FieldType::LargeInt);
    } else if (has(upper, "CHAR") || has(upper, "CLOB") || has(upper, "TEXT")) {
        if (!v.anyInt && !v.anyReal && !v.anyBlob)
            return textField(name, v);
    } else if (has(upper, "REAL") || has(upper, "FLOA") || has(upper, "DOUB")) {
        // Integers are allowed here; fillColumn converts them to doubles.
        if (!v.anyText && !v.anyBlob)
            return FieldDef::of(name, FieldType::Float);
    } else if (has(upper, "BLOB")) {
        if (!v.anyInt && !v.anyReal && !v.anyText)
            return FieldDef::of(name, FieldType::Blob);
    }
    // By the values: the widest kind seen wins.
    if (v.anyBlob)
        return FieldDef::of(name, FieldType::Blob);
    if (v.anyText)
        return textField(name, v);
    if (v.anyReal)
        return FieldDef::of(name, FieldType::Float);
    if (v.anyInt)
        return FieldDef::of(name, FieldType::LargeInt);
    // No values at all, such as no rows or only NULLs, gives a WideString of width 1.
    return textField(name, v);
}

} // namespace rowcrate

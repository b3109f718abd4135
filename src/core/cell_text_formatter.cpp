#include "core/cell_text_formatter.h"

#include <charconv>
#include <cmath>

namespace rowcrate
{

namespace
{

constexpr qint64 kMsecsPerDay = 86'400'000;

struct CivilDate {
    qint64 year;
    int month;
    int day;
};

/// Proleptic Gregorian date of a day number counted from 1970-01-01.
CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

char *twoDigits(char *out, int value)
{
    *out++ = static_cast<char>('0' + value / 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

char *dateText(char *out, const CivilDate &date)
{
    const int year = static_cast<int>(date.year);
    out = twoDigits(out, year / 100);
    out = twoDigits(out, year % 100);
    *out++ = '-';
    out = twoDigits(out, date.month);
    *out++ = '-';
    return twoDigits(out, date.day);
}

char *timeText(char *out, qint64 msecsOfDay)
{
    const auto seconds = static_cast<int>(msecsOfDay / 1000);
    out = twoDigits(out, seconds / 3600);
    *out++ = ':';
    out = twoDigits(out, seconds / 60 % 60);
    *out++ = ':';
    return twoDigits(out, seconds % 60);
}

/// Significant digits of the shortest text that reads back as the value.
int significantDigits(double value)
{
    char text[32];
    const char *end = std::to_chars(text, text + sizeof text, value).ptr;
    int digits = 0;
    bool leading = true;
    for (const char *p = text; p != end && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9')
            continue;
        if (leading && *p == '0')
            continue;
        leading = false;
        ++digits;
    }
    // Trailing zeros of an integer count ("1e+20" is one digit, "100" three): harmless here.
    return digits;
}

} // namespace

QStringView CellTextFormatter::ascii(const char *begin, const char *end)
{
    char16_t *out = m_buffer.data();
    for (const char *p = begin; p != end; ++p)
        *out++ = static_cast<char16_t>(*p);
    return QStringView(m_buffer.data(), out - m_buffer.data());
}

QStringView CellTextFormatter::slow(const MemoryTable &table, qsizetype row, int col)
{
    m_slow = table.displayText(row, col);
    return m_slow;
}

QStringView CellTextFormatter::text(const MemoryTable &table, qsizetype row, int col)
{
    if (table.isNull(row, col))
        return {};
    const FieldType type = table.field(col).type;
    char digits[48];
    switch (storageClass(type)) {
    case StorageClass::Text:
        return table.textValue(row, col);
    case StorageClass::Int: {
        if (type == FieldType::Boolean)
            return table.intValue(row, col) != 0 ? QStringView(u"True") : QStringView(u"False");
        const auto end =
            std::to_chars(digits, digits + sizeof digits, table.intValue(row, col)).ptr;
        return ascii(digits, end);
    }
    case StorageClass::Float: {
        const double value = table.floatValue(row, col);
        if (!std::isfinite(value))
            return slow(table, row, col);
        if (value == 0)
            return u"0"; // negative zero too
        // Values that need more than 15 digits may fall halfway between two 15-digit texts,
        // where this rounding and the display's differ: those take the display's own road.
        if (significantDigits(value) > 15)
            return slow(table, row, col);
        // Fifteen significant digits in the shortest of fixed and scientific form, as %.15g.
        const auto end =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15)
                .ptr;
        return ascii(digits, end);
    }
    case StorageClass::DateTime: {
        const qint64 msecs = table.dateTimeMsecs(row, col);
        const qint64 days = msecs >= 0 ? msecs / kMsecsPerDay : -((-msecs - 1) / kMsecsPerDay) - 1;
        const qint64 ofDay = msecs - days * kMsecsPerDay;
        char *out = digits;
        if (type == FieldType::Time)
            return ascii(digits, timeText(out, ofDay));
        const CivilDate date = civilFromDays(days);
        if (date.year < 1 || date.year > 9999)
            return slow(table, row, col);
        out = dateText(out, date);
        if (type != FieldType::Date) {
            *out++ = ' ';
            out = timeText(out, ofDay);
        }
        return ascii(digits, out);
    }
    case StorageClass::Bytes: {
        char *out = digits;
        *out++ = '(';
        out = std::to_chars(out, digits + sizeof digits, table.bytesValue(row, col).size()).ptr;
        for (const char c : {' ', 'b', 'y', 't', 'e', 's', ')'})
            *out++ = c;
        return ascii(digits, out);
    }
    case StorageClass::None:
        break;
    }
    return {};
}

} // namespace rowcrate

/*
 * Formats a MemoryTable cell's display text into a fixed 64-unit buffer instead of a new QString.
 * text() chooses by storage class. Stored text is returned as it is; numbers, booleans, byte
 * counts and date-times are written as ASCII into a local char array and widened by ascii(). A
 * date whose year falls outside 1 to 9999 goes through slow(), which keeps its QString in m_slow.
 * Each view points into the formatter or the table, so the next call may replace it.
 */
#include "core/cell_text_formatter.h"

#include "core/number_text.h"

#include <charconv>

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
    // Turns a day count since 1970-01-01 into year, month and day using integer arithmetic alone;
    // day 0 gives 1970-01-01.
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

// Expects 0 to 99 and keeps a leading zero, e.g. 7 gives "07".
char *twoDigits(char *out, int value)
{
    *out++ = static_cast<char>('0' + value / 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

char *dateText(char *out, const CivilDate &date)
{
    const int year = static_cast<int>(date.year);
    // Two digit pairs give exactly four year digits, e.g. 5 gives "0005"; text() only passes years
    // 1 to 9999.
    out = twoDigits(out, year / 100);
    out = twoDigits(out, year % 100);
    *out++ = '-';
    out = twoDigits(out, date.month);
    *out++ = '-';
    return twoDigits(out, date.day);
}

/// "HH:mm:ss", with ".zzz" only when there are milliseconds.
char *timeText(char *out, qint64 msecsOfDay)
{
    // E.g. 45296789 ms into the day gives "12:34:56.789": 45296 s split into 12 h, 34 min and 56
    // s, plus 789 ms.
    const auto seconds = static_cast<int>(msecsOfDay / 1000);
    out = twoDigits(out, seconds / 3600);
    *out++ = ':';
    out = twoDigits(out, seconds / 60 % 60);
    *out++ = ':';
    out = twoDigits(out, seconds % 60);
    const auto msecs = static_cast<int>(msecsOfDay % 1000);
    if (msecs == 0)
        return out;
    *out++ = '.';
    *out++ = static_cast<char>('0' + msecs / 100);
    return twoDigits(out, msecs % 100);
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
        char text[NumberText::kMaxLength];
        const int length = NumberText::formatDouble(table.floatValue(row, col), text);
        return ascii(text, text + length);
    }
    case StorageClass::DateTime: {
        const qint64 msecs = table.dateTimeMsecs(row, col);
        // Floor division puts times before 1970 on the previous day: -1 ms gives days -1 and ofDay
        // 86399999, that is 1969-12-31 23:59:59.999.
        const qint64 days = msecs >= 0 ? msecs / kMsecsPerDay : -((-msecs - 1) / kMsecsPerDay) - 1;
        const qint64 ofDay = msecs - days * kMsecsPerDay;
        char *out = digits;
        // A time field shows only the time of day, so no year check applies.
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
        // The byte count in decimal, followed by " bytes)", e.g. "(12 bytes)".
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

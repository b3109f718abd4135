/*
 * Converts between a signed count of milliseconds from 1970-01-01 00:00 and text of the form
 * yyyy-MM-dd, HH:mm:ss.zzz, or both joined by a space. format splits the count into a day number
 * and the milliseconds of that day, turns the day into a civil date with civilFromDays and writes
 * fixed-width digits. parse reads the same fields back, checks their ranges and recombines them
 * with daysFromCivil. Dates are limited to years 1 through 9999.
 */
#include "packages/date_time_text.h"

namespace rowcrate
{

namespace
{

constexpr qint64 kMsecsPerDay = 86'400'000;

// Day counts relative to 1970-01-01 in the proleptic Gregorian calendar, after
// the well-known era-based conversion (exact for every 64-bit day count used here).
qint64 daysFromCivil(qint64 y, int m, int d)
{
    // Example: 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 +
    // 135080 - 719468 = 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, qint64 &y, int &m, int &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// Bounds of the four-digit years that writeDate can print, computed once at static initialisation.
const qint64 kFirstDay = daysFromCivil(1, 1, 1);
const qint64 kLastDay = daysFromCivil(9999, 12, 31);

char *digits(char *out, qint64 value, int count)
{
    // Writes exactly count digits with leading zeros, from the last one back; value must not be
    // negative, and digits above count are dropped.
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + count;
}

char *writeDate(char *out, qint64 y, int m, int d)
{
    out = digits(out, y, 4);
    *out++ = '-';
    out = digits(out, m, 2);
    *out++ = '-';
    return digits(out, d, 2);
}

char *writeTime(char *out, qint64 msOfDay)
{
    out = digits(out, msOfDay / 3'600'000, 2);
    *out++ = ':';
    out = digits(out, msOfDay / 60'000 % 60, 2);
    *out++ = ':';
    out = digits(out, msOfDay / 1000 % 60, 2);
    *out++ = '.';
    return digits(out, msOfDay % 1000, 3);
}

/// Reads exactly count digits at pos; advances pos.
bool readNumber(QByteArrayView text, qsizetype &pos, int count, int &value)
{
    // Too few characters left, or a non-digit among them, fails without moving pos.
    if (pos + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool expect(QByteArrayView text, qsizetype &pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

int daysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 has a 29 February and 1900 does not, so 1900-02-29 is rejected.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

bool readDate(QByteArrayView text, qsizetype &pos, qint64 &days)
{
    int y = 0, m = 0, d = 0;
    if (!readNumber(text, pos, 4, y) || !expect(text, pos, '-') || !readNumber(text, pos, 2, m) ||
        !expect(text, pos, '-') || !readNumber(text, pos, 2, d))
        return false;
    // Month and day are checked here because daysFromCivil would take 02-30 and roll it into
    // March.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        return false;
    days = daysFromCivil(y, m, d);
    return true;
}

bool readTime(QByteArrayView text, qsizetype &pos, qint64 &msOfDay)
{
    int h = 0, mi = 0, s = 0, ms = 0;
    if (!readNumber(text, pos, 2, h) || !expect(text, pos, ':') || !readNumber(text, pos, 2, mi))
        return false;
    // Seconds are optional, and milliseconds need seconds first and exactly three digits: 12:30,
    // 12:30:05 and 12:30:05.250 are read, 12:30:05.25 is not.
    if (expect(text, pos, ':')) {
        if (!readNumber(text, pos, 2, s))
            return false;
        if (expect(text, pos, '.') && !readNumber(text, pos, 3, ms))
            return false;
    }
    if (h > 23 || mi > 59 || s > 59)
        return false;
    // Example: 12:30 gives (12 * 60 + 30) * 60 * 1000 = 45,000,000.
    msOfDay = ((h * 60 + mi) * 60 + s) * qint64(1000) + ms;
    return true;
}

} // namespace

int DateTimeText::format(FieldType type, qint64 msecs, char *out)
{
    // From the remainder, which cannot overflow as -msecs and days * kMsecsPerDay can.
    qint64 days = msecs / kMsecsPerDay;
    // Example: msecs = -1 gives days 0 and remainder -1, corrected to day -1 and 86,399,999 ms,
    // which prints as 1969-12-31 23:59:59.999.
    qint64 msOfDay = msecs % kMsecsPerDay;
    if (msOfDay < 0) {
        msOfDay += kMsecsPerDay;
        --days;
    }
    // A Time on day 0 prints only HH:mm:ss.zzz; on any other day it falls through and is printed
    // with its date.
    if (type == FieldType::Time && days == 0)
        return static_cast<int>(writeTime(out, msOfDay) - out);
    // A length of 0 marks a day outside years 1 to 9999.
    if (days < kFirstDay || days > kLastDay)
        return 0;
    qint64 y = 0;
    int m = 0, d = 0;
    civilFromDays(days, y, m, d);
    char *end = writeDate(out, y, m, d);
    // A Date at midnight prints without a time; otherwise the full form takes 23 characters, the
    // most out must hold.
    if (type == FieldType::Date && msOfDay == 0)
        return static_cast<int>(end - out);
    *end++ = ' ';
    return static_cast<int>(writeTime(end, msOfDay) - out);
}

std::optional<qint64> DateTimeText::parse(QByteArrayView text)
{
    qsizetype pos = 0;
    qint64 days = 0;
    qint64 msOfDay = 0;
    // A date starts with four year digits, so a colon at index 2 can only mean a time without a
    // date.
    const bool timeOnly = text.size() > 2 && text[2] == ':';
    if (timeOnly) {
        if (!readTime(text, pos, msOfDay))
            return std::nullopt;
    } else {
        if (!readDate(text, pos, days))
            return std::nullopt;
        if (pos < text.size()) {
            // Date and time may be joined by a space or a T; anything else after the date is
            // rejected, as is anything left after the time.
            if (text[pos] != ' ' && text[pos] != 'T')
                return std::nullopt;
            ++pos;
            if (!readTime(text, pos, msOfDay))
                return std::nullopt;
        }
    }
    if (pos != text.size())
        return std::nullopt;
    // A time without a date keeps days at 0, so the result is the milliseconds of the day, the
    // form that format prints for a Time on day 0.
    return days * kMsecsPerDay + msOfDay;
}

} // namespace rowcrate

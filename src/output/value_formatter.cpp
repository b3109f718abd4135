/*
 * Turns one table cell into text according to WriterSettings. Booleans use the configured true and
 * false texts, integers plain decimal, floats NumberText with the decimal separator and a capital
 * E. Currency is fixed text with the currency string, thousand separators and at least two
 * decimals; binary values show their byte count. Dates and times follow the settings' order and
 * separators, or a custom pattern that the constructor compiles once into tokens, each a literal
 * or a wall-clock field with a digit count, which appendDateTime replays for every value. append()
 * writes into the caller's buffer, so writers can build long lines directly; text() wraps it.
 */
#include "output/value_formatter.h"

#include "core/memory_table.h"
#include "core/number_text.h"
#include "output/wall_clock.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rowcrate
{

namespace
{

// Zero padding goes after the sign: (-5, 2) gives "-05". Twenty-four bytes hold the twenty digits
// of the largest 64-bit magnitude.
void appendNumber(QString &out, qint64 value, int minDigits = 1)
{
    char buf[24];
    // The magnitude as unsigned: negating the smallest qint64 would overflow.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
    const int len = static_cast<int>(res.ptr - buf);
    if (value < 0)
        out.append(QLatin1Char('-'));
    for (int i = len; i < minDigits; ++i)
        out.append(QLatin1Char('0'));
    out.append(QLatin1StringView(buf, len));
}

using Token = ValueFormatter::Token;

// Literal tokens carry no field and give 0.
int fieldValue(const WallClock &w, Token::Kind kind)
{
    switch (kind) {
    case Token::Kind::Year:
        return w.year;
    case Token::Kind::Month:
        return w.month;
    case Token::Kind::Day:
        return w.day;
    case Token::Kind::Hour:
        return w.hour;
    case Token::Kind::Minute:
        return w.minute;
    case Token::Kind::Second:
        return w.second;
    case Token::Kind::Msec:
        return w.msec;
    case Token::Kind::Literal:
        break;
    }
    return 0;
}

// Pattern letters are case-insensitive, and a run of the same letter forms one token. Text in
// single or double quotes is copied literally; an unclosed quote runs to the end of the pattern.
// Adjacent literals are merged into one token.
std::vector<Token> compilePattern(const QString &pattern, const WriterSettings &s)
{
    std::vector<Token> tokens;
    auto literal = [&](const QString &text) {
        if (!tokens.empty() && tokens.back().kind == Token::Kind::Literal)
            tokens.back().literal += text;
        else
            tokens.push_back({Token::Kind::Literal, 0, text});
    };
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            literal(pattern.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == lower)
            ++run;
        const int count = static_cast<int>(run);
        Token t;
        switch (lower.unicode()) {
        case 'y':
            // Three or more y give a four-digit year; y or yy give two digits.
            t = {Token::Kind::Year, count >= 3 ? 4 : 2, {}};
            break;
        case 'm':
            // afterHour changes only when a field token is pushed, and literals leave it alone. So
            // in "hh:mm" the m run reads as minutes, while in "dd/mm" or in "hh:nn mm" it reads as
            // the month.
            t = {afterHour ? Token::Kind::Minute : Token::Kind::Month, count >= 2 ? 2 : 1, {}};
            break;
        case 'd':
            t = {Token::Kind::Day, count >= 2 ? 2 : 1, {}};
            break;
        case 'h':
            t = {Token::Kind::Hour, count >= 2 ? 2 : 1, {}};
            break;
        case 'n':
            t = {Token::Kind::Minute, count >= 2 ? 2 : 1, {}};
            break;
        case 's':
            t = {Token::Kind::Second, count >= 2 ? 2 : 1, {}};
            break;
        case 'z':
            // A single z pads milliseconds to at least 1 digit; zz or more pad to 3.
            t = {Token::Kind::Msec, count >= 2 ? 3 : 1, {}};
            break;
        case '/':
            // Each slash or colon becomes one configured date or time separator.
            literal(QString(run, s.dateSeparator));
            i += run;
            continue;
        case ':':
            literal(QString(run, s.timeSeparator));
            i += run;
            continue;
        default:
            // Any other character is copied as it stands.
            literal(pattern.mid(i, run));
            i += run;
            continue;
        }
        afterHour = t.kind == Token::Kind::Hour;
        tokens.push_back(std::move(t));
        i += run;
    }
    return tokens;
}

} // namespace

ValueFormatter::ValueFormatter(WriterSettings settings) : m_settings(std::move(settings))
{
    // With no custom format, appendDateTime keeps the fixed layout: the date, a space, then the
    // time.
    if (!m_settings.customDateTimeFormat.isEmpty())
        m_pattern = compilePattern(m_settings.customDateTimeFormat, m_settings);
}

void ValueFormatter::appendDate(QString &out, qint64 msecs) const
{
    const WallClock w = WallClock::fromMsecs(msecs);
    const int pad = m_settings.leadingZerosInDates ? 2 : 1;
    // A two-digit year is the year modulo 100 padded to two digits, so 2007 gives "07".
    const int year = m_settings.fourDigitYear ? w.year : w.year % 100;
    const int yearDigits = m_settings.fourDigitYear ? 4 : 2;
    const QChar sep = m_settings.dateSeparator;
    switch (m_settings.dateOrder) {
    case WriterSettings::DateOrder::MonthDayYear:
        appendNumber(out, w.month, pad);
        out.append(sep);
        appendNumber(out, w.day, pad);
        out.append(sep);
        appendNumber(out, year, yearDigits);
        break;
    case WriterSettings::DateOrder::DayMonthYear:
        appendNumber(out, w.day, pad);
        out.append(sep);
        appendNumber(out, w.month, pad);
        out.append(sep);
        appendNumber(out, year, yearDigits);
        break;
    case WriterSettings::DateOrder::YearMonthDay:
        appendNumber(out, year, yearDigits);
        out.append(sep);
        appendNumber(out, w.month, pad);
        out.append(sep);
        appendNumber(out, w.day, pad);
        break;
    }
}

void ValueFormatter::appendTime(QString &out, qint64 msecs) const
{
    const WallClock w = WallClock::fromMsecs(msecs);
    appendNumber(out, w.hour, 2);
    out.append(m_settings.timeSeparator);
    appendNumber(out, w.minute, 2);
    out.append(m_settings.timeSeparator);
    appendNumber(out, w.second, 2);
    // Milliseconds only where there are some, so whole seconds read as they always did.
    if (w.msec != 0) {
        out.append(QLatin1Char('.'));
        appendNumber(out, w.msec, 3);
    }
}

void ValueFormatter::appendDateTime(QString &out, qint64 msecs) const
{
    if (m_pattern.empty()) {
        appendDate(out, msecs);
        out.append(QLatin1Char(' '));
        appendTime(out, msecs);
        return;
    }
    const WallClock w = WallClock::fromMsecs(msecs);
    for (const Token &t : m_pattern) {
        if (t.kind == Token::Kind::Literal) {
            out.append(t.literal);
            continue;
        }
        int v = fieldValue(w, t.kind);
        // Two-digit year tokens take the year modulo 100, as appendDate does.
        if (t.kind == Token::Kind::Year && t.digits == 2)
            v %= 100;
        appendNumber(out, v, t.digits);
    }
}

void ValueFormatter::appendFloat(QString &out, double value) const
{
    // Non-finite values print as NAN, INF or -INF, without going to NumberText.
    if (!std::isfinite(value)) {
        out.append(std::isnan(value) ? QLatin1String("NAN")
                                     : (value > 0 ? QLatin1String("INF") : QLatin1String("-INF")));
        return;
    }
    char buf[NumberText::kMaxLength];
    const int length = NumberText::formatDouble(value, buf);
    // Each '.' becomes the configured decimal separator and each 'e' becomes 'E'; every other
    // character is copied as it is.
    for (const char *p = buf; p != buf + length; ++p) {
        if (*p == '.')
            out.append(m_settings.decimalSeparator);
        else
            out.append(QLatin1Char(*p == 'e' ? 'E' : *p));
    }
}

void ValueFormatter::appendCurrency(QString &out, double value) const
{
    if (!std::isfinite(value)) {
        appendFloat(out, value);
        return;
    }
    // The shortest fixed text that reads back exactly, shown with at least two decimals: amounts
    // in cents look as they always did, and a third or fourth decimal is not rounded away.
    char buf[400];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    const int len = static_cast<int>(res.ptr - buf);
    const char *point = std::find(buf, buf + len, '.');
    const int intDigits = static_cast<int>(point - buf);
    // The digits come from the magnitude, so the minus is added here and goes before the currency
    // string: -5 gives "-$5.00" when the string is "$". A negative zero gets no minus.
    if (std::signbit(value) && value != 0)
        out.append(QLatin1Char('-'));
    out.append(m_settings.currencyString);
    for (int i = 0; i < intDigits; ++i) {
        // Example: 1234567.5 with "$", "," and "." gives "$1,234,567.50". intDigits is 7, so
        // separators go before i = 1 and i = 4, where 6 and 3 digits remain.
        if (i > 0 && (intDigits - i) % 3 == 0)
            out.append(m_settings.thousandSeparator);
        out.append(QLatin1Char(buf[i]));
    }
    out.append(m_settings.decimalSeparator);
    // Without a point, as for whole amounts, decimals is 0 and two zeros are padded: 5 gives
    // "5.00".
    const int decimals = point == buf + len ? 0 : len - intDigits - 1;
    out.append(QLatin1StringView(point + (decimals > 0 ? 1 : 0), decimals));
    for (int i = decimals; i < 2; ++i)
        out.append(QLatin1Char('0'));
}

void ValueFormatter::append(QString &out, const MemoryTable &table, qsizetype row, int col) const
{
    // A null value appends nothing, which leaves an empty field in the output.
    if (table.isNull(row, col))
        return;
    const FieldType type = table.field(col).type;
    switch (storageClass(type)) {
    case StorageClass::Int:
        if (type == FieldType::Boolean)
            out.append(table.intValue(row, col) != 0 ? m_settings.trueText : m_settings.falseText);
        else
            appendNumber(out, table.intValue(row, col));
        return;
    case StorageClass::Float:
        if (type == FieldType::Currency)
            appendCurrency(out, table.floatValue(row, col));
        else
            appendFloat(out, table.floatValue(row, col));
        return;
    case StorageClass::DateTime: {
        const qint64 msecs = table.dateTimeMsecs(row, col);
        if (type == FieldType::Date)
            appendDate(out, msecs);
        else if (type == FieldType::Time)
            appendTime(out, msecs);
        else
            appendDateTime(out, msecs);
        return;
    }
    case StorageClass::Text:
        out.append(table.textValue(row, col));
        return;
    case StorageClass::Bytes:
        // Binary values are not written out; they appear as "(N bytes)".
        out.append(QLatin1Char('('));
        appendNumber(out, table.bytesValue(row, col).size());
        out.append(QLatin1String(" bytes)"));
        return;
    case StorageClass::None:
        return;
    }
}

QString ValueFormatter::text(const MemoryTable &table, qsizetype row, int col) const
{
    // Builds a fresh string for a single cell through append().
    QString out;
    append(out, table, row, col);
    return out;
}

} // namespace rowcrate

#include "core/number_text.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace rowcrate
{

namespace
{

constexpr int kMinDigits = 15;

char *appendExponent(char *out, int exponent)
{
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10)
        *out++ = '0';
    return std::to_chars(out, out + 4, magnitude).ptr;
}

} // namespace

int NumberText::formatDouble(double value, char *out)
{
    if (!std::isfinite(value))
        return int(std::to_chars(out, out + kMaxLength, value).ptr - out);

    // The shortest scientific text that reads back exactly: "-d.ddde-XX".
    char shortest[kMaxLength];
    const char *end =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific)
            .ptr;
    const char *p = shortest;
    char *o = out;
    if (*p == '-')
        *o++ = *p++;
    char digits[20];
    int count = 0;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);

    // The shortest digits are those of "%.Pg" with P their count; fewer than 15 of them are
    // what "%.15g" shows once its trailing zeros are dropped, so only the notation follows P.
    // Not so below the normal range, where fewer bits leave more 15-digit texts reading back.
    if (count <= kMinDigits && std::fabs(value) < std::numeric_limits<double>::min() && value != 0)
        return int(
            std::to_chars(out, out + kMaxLength, value, std::chars_format::general, kMinDigits)
                .ptr -
            out);
    const int precision = count > kMinDigits ? count : kMinDigits;
    if (exponent < -4 || exponent >= precision) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, size_t(count - 1));
            o += count - 1;
        }
        return int(appendExponent(o, exponent) - out);
    }
    if (exponent < 0) {
        *o++ = '0';
        *o++ = '.';
        for (int i = -1; i > exponent; --i)
            *o++ = '0';
        std::memcpy(o, digits, size_t(count));
        return int(o + count - out);
    }
    for (int i = 0; i <= exponent; ++i)
        *o++ = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        *o++ = '.';
        std::memcpy(o, digits + exponent + 1, size_t(count - exponent - 1));
        o += count - exponent - 1;
    }
    return int(o - out);
}

int NumberText::formatInt64(qint64 value, char *out)
{
    return int(std::to_chars(out, out + kMaxLength, value).ptr - out);
}

QString NumberText::fromDouble(double value)
{
    char text[kMaxLength];
    return QString::fromLatin1(text, formatDouble(value, text));
}

QString NumberText::shortest(double value)
{
    if (value == 0 && std::signbit(value))
        return QStringLiteral("-0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString NumberText::fromInt64(qint64 value)
{
    char text[kMaxLength];
    return QString::fromLatin1(text, formatInt64(value, text));
}

} // namespace rowcrate

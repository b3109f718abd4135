#pragma once

#include <QString>
#include <QtGlobal>

namespace rowcrate
{

/**
 * Number texts that always read back as the value they came from.
 *
 * A double is written like printf's "%.15g" (fixed notation for decimal exponents from -4 to
 * below the digit count, else "d.ddde+XX"), but with as many significant digits as reading the
 * text back needs: 15 for every value 15 digits hold, which then gives exactly the "%.15g"
 * text, else 16 or 17. Negative zero keeps its sign ("-0"); non-finite values give "inf",
 * "-inf" and "nan". Integers are plain decimal, the smallest 64-bit one included.
 */
class NumberText
{
  public:
    /// Room a text of either kind needs, sign and exponent included.
    static constexpr int kMaxLength = 32;

    /// Writes the text of value into out (kMaxLength bytes, no terminator); returns its length.
    static int formatDouble(double value, char *out);
    static int formatInt64(qint64 value, char *out);

    static QString fromDouble(double value);
    static QString fromInt64(qint64 value);

    /// The shortest text that reads back exactly, in the notation of QString::number(value, 'g',
    /// QLocale::FloatingPointShortest) (the record stream's and the CLI's), except that
    /// negative zero keeps its sign, which QString::number drops.
    static QString shortest(double value);
};

} // namespace rowcrate

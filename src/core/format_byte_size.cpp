/*
 * Builds size texts without locale number formatting. Digits are grouped in threes with the given
 * separator, and the three decimals come from integer arithmetic. The unit is chosen by comparing
 * the size against 1 KiB, 1 MiB and 1 GiB.
 */
#include "core/format_byte_size.h"

#include <QLocale>

namespace rowcrate
{

namespace
{

constexpr quint64 kKiB = 1024;
constexpr quint64 kMiB = kKiB * 1024;
constexpr quint64 kGiB = kMiB * 1024;

QString groupDigits(quint64 value, const QString &groupSeparator)
{
    const QString digits = QString::number(value);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3 * groupSeparator.size());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that starts a group of three, counted from the right:
        // 1234567 gives "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += groupSeparator;
        grouped += digits[i];
    }
    return grouped;
}

// size / unit with three decimals, ties rounded away from zero.
QString formatUnits(quint64 size, quint64 unit, const QString &groupSeparator,
                    const QString &decimalPoint)
{
    quint64 whole = size / unit;
    const quint64 remainder = size % unit; // below 2^30, so remainder * 2000 cannot overflow
    // Rounds remainder * 1000 / unit half up. Example: 1536 bytes is 1 KiB plus 512, and (512 *
    // 2000 + 1024) / 2048 = 500, so the text is "1.500 KB".
    quint64 thousandths = (remainder * 2000 + unit) / (2 * unit);
    // Rounding can reach a full unit. Example: 2 MiB minus 1 byte gives 1000 thousandths, which
    // carry into the whole part as "2.000 MB".
    if (thousandths == 1000) {
        ++whole;
        thousandths = 0;
    }
    return groupDigits(whole, groupSeparator) + decimalPoint +
           QStringLiteral("%1").arg(thousandths, 3, 10, QLatin1Char('0'));
}

} // namespace

QString formatByteSize(qint64 bytes, const QString &groupSeparator, const QString &decimalPoint)
{
    // Only a count of exactly one takes the singular.
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < static_cast<qint64>(kKiB)) {
        const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
        // Negating in unsigned arithmetic keeps the most negative qint64 from overflowing.
        const quint64 magnitude = bytes < 0 ? 0 - static_cast<quint64>(bytes) : bytes;
        return sign + groupDigits(magnitude, groupSeparator) + QStringLiteral(" bytes");
    }
    const auto size = static_cast<quint64>(bytes);
    if (size < kMiB)
        return formatUnits(size, kKiB, groupSeparator, decimalPoint) + QStringLiteral(" KB");
    if (size < kGiB)
        return formatUnits(size, kMiB, groupSeparator, decimalPoint) + QStringLiteral(" MB");
    // GB is the largest unit, so very large sizes show a long grouped whole part.
    return formatUnits(size, kGiB, groupSeparator, decimalPoint) + QStringLiteral(" GB");
}

QString formatByteSize(qint64 bytes)
{
    const QLocale locale = QLocale();
    return formatByteSize(bytes, locale.groupSeparator(), locale.decimalPoint());
}

} // namespace rowcrate

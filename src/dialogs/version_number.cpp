/*
 * Compares dotted version strings part by part as unsigned numbers; compare pads the shorter list
 * with zeros and returns at the first part that differs.
 */
#include "dialogs/version_number.h"

#include <QStringList>

#include <algorithm>

namespace rowcrate
{

namespace
{

quint64 partValue(const QString &part)
{
    quint64 value = 0;
    for (const QChar c : part.trimmed()) {
        // isDigit also accepts digits from other scripts, so the range test keeps only '0' to '9':
        // "3rc1" gives 3 and "x" gives 0.
        if (!c.isDigit() || c.unicode() > '9')
            break;
        // Saturate: an absurd part still orders above every sensible one.
        const quint64 next = value * 10 + (c.unicode() - '0');
        value = next / 10 == value ? next : UINT64_MAX;
    }
    return value;
}

} // namespace

int VersionNumber::compare(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const qsizetype parts = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < parts; ++i) {
        const quint64 l = i < left.size() ? partValue(left[i]) : 0;
        const quint64 r = i < right.size() ? partValue(right[i]) : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

} // namespace rowcrate

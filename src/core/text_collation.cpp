#include "core/text_collation.h"

#include <QCollatorSortKey>
#include <QString>

#include <algorithm>
#include <numeric>

namespace rowcrate
{

namespace
{

constexpr size_t kUnits = 0x10000;

bool isSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

QLocale collationLocale(const QLocale &locale)
{
    // A collator for "C" orders by code units, the very order this class exists to avoid.
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

TextCollation::TextCollation(const QLocale &locale)
    : m_collator(collationLocale(locale)), m_seen(kUnits, 0), m_weights(kUnits, 0)
{
}

void TextCollation::add(QStringView text)
{
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        m_seen[units[i]] = 1;
}

void TextCollation::weigh()
{
    std::vector<char16_t> units;
    for (size_t u = 1; u < kUnits; ++u) {
        if (m_seen[u] && !isSurrogate(static_cast<char16_t>(u)))
            units.push_back(static_cast<char16_t>(u));
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(units.size());
    for (const char16_t unit : units)
        keys.push_back(m_collator.sortKey(QString{QChar(unit)}));
    std::vector<size_t> order(units.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });

    // NUL is ignored by collators; it takes the lowest weight so that it never equals "past the
    // end".
    uint16_t weight = 1;
    m_weights[0] = weight;
    QString previous;
    for (const size_t i : order) {
        const QString current{QChar(units[i])};
        // Equal letters: the unit before "a" does not sort after the previous one before "b".
        const bool sameLetter =
            !previous.isEmpty() && m_collator.compare(current + u'a', previous + u'b') < 0;
        if (!sameLetter)
            ++weight;
        m_weights[units[i]] = weight;
        previous = current;
    }
    ++weight;
    for (char16_t u = 0xD800; u <= 0xDFFF; ++u)
        m_weights[u] = weight;
}

int TextCollation::compare(QStringView a, QStringView b) const
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const uint16_t wa = m_weights[a.utf16()[i]];
        const uint16_t wb = m_weights[b.utf16()[i]];
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    if (a == b)
        return 0;
    if (const int c = m_collator.compare(a, b); c != 0)
        return c < 0 ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace rowcrate

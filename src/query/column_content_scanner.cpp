#include "query/column_content_scanner.h"

#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rowcrate {

namespace {

qsizetype digitsOf(qint64 value)
{
    quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    qsizetype digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits + (value < 0 ? 1 : 0);
}

/// Most characters the display text of the value can take (NumberText: up to 17 significant
/// digits), found without formatting: the decimal exponent decides between fixed and
/// scientific form and how many zeros lead.
qsizetype floatLengthBound(double value)
{
    if (!std::isfinite(value) || value == 0)
        return 4;
    const qsizetype sign = value < 0 ? 1 : 0;
    // The binary exponent pins the decimal one to two neighbours (log10 itself
    // would cost more than the whole scan); rounding can carry into the next power of ten.
    constexpr qsizetype kDigits = 17;
    const int low = static_cast<int>(std::floor(std::ilogb(value) * 0.30102999566398120));
    qsizetype bound = 0;
    for (int exp : {low, low + 1, low + 2}) {
        qsizetype length;
        if (exp < -4 || exp >= 15)
            length =
                1 + 1 + (kDigits - 1) + 2 + std::max<qsizetype>(2, digitsOf(std::abs(exp)));
        else if (exp >= 0)
            length = kDigits + 1;
        else
            length = 2 + (-exp - 1) + kDigits;
        bound = std::max(bound, length);
    }
    return sign + bound;
}

/// The longest entries seen so far, longest first, at most `capacity` of them.
class TopRows
{
public:
    explicit TopRows(int capacity) : m_capacity(static_cast<size_t>(std::max(capacity, 0))) {}

    void offer(qsizetype length, qsizetype row)
    {
        if (length <= 0 || m_capacity == 0)
            return;
        if (m_entries.size() == m_capacity && length <= m_entries.back().first)
            return;
        // Inserting after equal lengths keeps the earlier row ahead.
        const auto at = std::upper_bound(
            m_entries.begin(), m_entries.end(), length,
            [](qsizetype len, const std::pair<qsizetype, qsizetype> &e) { return len > e.first; });
        m_entries.insert(at, {length, row});
        if (m_entries.size() > m_capacity)
            m_entries.pop_back();
    }

    bool full() const { return m_entries.size() == m_capacity; }
    qsizetype smallest() const { return m_entries.empty() ? 0 : m_entries.back().first; }

    std::vector<qsizetype> rows() const
    {
        std::vector<qsizetype> out;
        out.reserve(m_entries.size());
        for (const auto &e : m_entries)
            out.push_back(e.second);
        return out;
    }

private:
    size_t m_capacity;
    std::vector<std::pair<qsizetype, qsizetype>> m_entries;
};

} // namespace

qsizetype ColumnContentScanner::integerLength(qint64 value)
{
    return digitsOf(value);
}

qsizetype ColumnContentScanner::floatLength(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return digitsOf(static_cast<qint64>(value)) +
               (value == 0 && std::signbit(value) ? 1 : 0); // "-0"
    char buffer[NumberText::kMaxLength];
    return NumberText::formatDouble(value, buffer);
}

qsizetype ColumnContentScanner::dateTimeLength(FieldType type, qint64 msecs)
{
    // Milliseconds are shown only when there are some.
    const qsizetype fraction = msecs % 1000 != 0 ? 4 : 0;
    switch (type) {
    case FieldType::Date:
        return 10; // yyyy-MM-dd
    case FieldType::Time:
        return 8 + fraction; // HH:mm:ss[.zzz]
    default:
        return 19 + fraction; // yyyy-MM-dd HH:mm:ss[.zzz]
    }
}

qsizetype ColumnContentScanner::displayLength(const MemoryTable &table, qsizetype row, int col)
{
    if (table.isNull(row, col))
        return 0;
    const FieldType type = table.field(col).type;
    switch (storageClass(type)) {
    case StorageClass::Int:
        if (type == FieldType::Boolean)
            return table.intValue(row, col) != 0 ? 4 : 5; // "True" / "False"
        return integerLength(table.intValue(row, col));
    case StorageClass::Float:
        return floatLength(table.floatValue(row, col));
    case StorageClass::DateTime:
        return dateTimeLength(type, table.dateTimeMsecs(row, col));
    case StorageClass::Text:
        return table.textValue(row, col).size();
    case StorageClass::Bytes:
        return integerLength(table.bytesValue(row, col).size()) + 8; // "(n bytes)"
    case StorageClass::None:
        break;
    }
    return 0;
}

std::vector<qsizetype> ColumnContentScanner::longestRows(const MemoryTable &table, int col,
                                                         int maxRows, const GlyphWidths *glyphs)
{
    TopRows top(maxRows);
    const qsizetype rows = table.storedRowCount();
    const StorageClass storage = storageClass(table.field(col).type);
    if (storage == StorageClass::DateTime) {
        // Values have one of two lengths (with or without milliseconds): once the candidates
        // all have the longer one, no later row can beat them.
        const qsizetype longest = dateTimeLength(table.field(col).type, 1);
        for (qsizetype r = 0; r < rows && !(top.full() && top.smallest() == longest); ++r)
            top.offer(displayLength(table, r, col), r);
        return top.rows();
    }
    if (storage == StorageClass::Text && glyphs) {
        const int widest = std::max(glyphs->other, *std::max_element(glyphs->ascii.begin(),
                                                                     glyphs->ascii.end()));
        for (qsizetype r = 0; r < rows; ++r) {
            const QStringView text = table.textValue(r, col);
            // Texts that cannot beat the current candidates are not summed.
            if (text.isEmpty() || (top.full() && text.size() * widest <= top.smallest()))
                continue;
            qsizetype width = 0;
            for (const QChar c : text)
                width += c.unicode() < 128 ? glyphs->ascii[c.unicode()] : glyphs->other;
            top.offer(std::max<qsizetype>(width, 1), r);
        }
        return top.rows();
    }
    if (storage == StorageClass::Float) {
        // Formatting is the expensive part: skip values that cannot beat the candidates.
        for (qsizetype r = 0; r < rows; ++r) {
            if (top.full() && !table.isNull(r, col)
                && floatLengthBound(table.floatValue(r, col)) <= top.smallest())
                continue;
            top.offer(displayLength(table, r, col), r);
        }
        return top.rows();
    }
    for (qsizetype r = 0; r < rows; ++r)
        top.offer(displayLength(table, r, col), r);
    return top.rows();
}

} // namespace rowcrate

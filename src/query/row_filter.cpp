/*
 * Implements the case-insensitive find over a table's columns. narrow() folds the search text
 * once, builds a ColumnMatcher for each valid field and keeps only the matchers whose column's
 * display text could hold the text's characters. It then walks every stored row still set in the
 * candidate vector and clears the row when no matcher matches. Text cells are searched in place,
 * integers are formatted into a stack buffer, booleans are decided by two precomputed flags, and
 * other types go through a formatter; ASCII needles try a fast fold first and defer to Qt when a
 * cell holds a non-ASCII character.
 */
#include "query/row_filter.h"

#include "core/cell_text_formatter.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <charconv>

namespace rowcrate
{

namespace
{

/// Characters a display text of each kind can hold, folded; a text with any other character
/// cannot occur in such a column.
constexpr QStringView kIntegerChars = u"-0123456789";
// A search for "x" fails this set, so every float column is skipped without reading a cell.
constexpr QStringView kFloatChars = u"-+.0123456789einfa";
constexpr QStringView kDateTimeChars = u"-: 0123456789";
constexpr QStringView kBytesChars = u"() 0123456789bytes";

// Each character of the folded needle must appear in the alphabet; narrow() never calls this with
// an empty needle.
bool onlyCharsOf(QStringView folded, QStringView alphabet)
{
    for (const QChar c : folded) {
        if (!alphabet.contains(c))
            return false;
    }
    return true;
}

char16_t foldAscii(char16_t c)
{
    // Only A to Z are lowered; everything else passes unchanged, which is why the callers give up
    // on any character of 128 or above.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

/// ASCII-only search of a folded ASCII needle; nullopt when the haystack has a non-ASCII
/// character (its folding may differ, so the caller asks Qt).
std::optional<bool> asciiContains(QStringView haystack, QStringView needle)
{
    const qsizetype n = needle.size();
    const char16_t first = needle[0].unicode();
    // The last start position at which the whole needle fits; it may be negative, yet the loop
    // still visits every character so that a non-ASCII one anywhere yields nullopt rather than
    // false.
    const qsizetype last = haystack.size() - n;
    for (qsizetype i = 0; i < haystack.size(); ++i) {
        const char16_t c = haystack[i].unicode();
        if (c >= 128)
            return std::nullopt;
        if (i > last || foldAscii(c) != first)
            continue;
        qsizetype k = 1;
        while (k < n) {
            const char16_t h = haystack[i + k].unicode();
            if (h >= 128)
                return std::nullopt;
            if (foldAscii(h) != needle[k].unicode())
                break;
            ++k;
        }
        if (k == n)
            return true;
    }
    return false;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 128)
            return false;
    }
    return true;
}

/// Tests one column over the rows still undecided.
class ColumnMatcher
{
  public:
    // m_true and m_false read m_folded in their initialisers, which works because members are
    // initialised in declaration order and m_folded comes first.
    ColumnMatcher(const MemoryTable &table, int field, QStringView folded)
        : m_table(table), m_field(field), m_folded(folded), m_ascii(isAscii(folded)),
          m_type(table.field(field).type), m_storage(storageClass(m_type))
    {
    }

    /// False when no cell of the column can match, whatever its value.
    bool canMatch() const
    {
        switch (m_storage) {
        case StorageClass::Int:
            // A boolean shows only as "true" or "false", so it can match only when the needle is
            // part of one of them, such as "ru" or "e".
            if (m_type == FieldType::Boolean)
                return m_true || m_false;
            return onlyCharsOf(m_folded, kIntegerChars);
        case StorageClass::Float:
            return onlyCharsOf(m_folded, kFloatChars);
        case StorageClass::DateTime:
            return onlyCharsOf(m_folded, kDateTimeChars);
        case StorageClass::Bytes:
            return onlyCharsOf(m_folded, kBytesChars);
        case StorageClass::Text:
            return true;
        case StorageClass::None:
            break;
        }
        return false;
    }

    bool matches(qsizetype row) const
    {
        if (m_table.isNull(row, m_field))
            return false;
        switch (m_storage) {
        case StorageClass::Text:
            return contains(m_table.textValue(row, m_field));
        case StorageClass::Int:
            if (m_type == FieldType::Boolean)
                return m_table.intValue(row, m_field) != 0 ? m_true : m_false;
            return integerContains(m_table.intValue(row, m_field));
        default:
            // Float, date, time and byte cells have their text formatted per cell, so these are
            // the slowest columns to test.
            return contains(m_formatter.text(m_table, row, m_field));
        }
    }

  private:
    bool contains(QStringView text) const
    {
        // The fast path needs an ASCII needle; a nullopt, meaning the cell has a non-ASCII
        // character, falls through to Qt's full test.
        if (m_ascii) {
            if (const std::optional<bool> found = asciiContains(text, m_folded))
                return *found;
        }
        return RowFilter::containsFolded(text, m_folded);
    }

    bool integerContains(qint64 value) const
    {
        // 24 characters hold any qint64 in decimal, which needs at most 20 with the sign; digits
        // and minus need no folding, so a plain contains is enough.
        std::array<char, 24> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        std::array<char16_t, 24> wide{};
        const qsizetype n = end - digits.data();
        for (qsizetype i = 0; i < n; ++i)
            wide[static_cast<size_t>(i)] = static_cast<char16_t>(digits[static_cast<size_t>(i)]);
        return QStringView(wide.data(), n).contains(m_folded);
    }

    const MemoryTable &m_table;
    mutable CellTextFormatter m_formatter; ///< date, float and byte texts without allocating
    int m_field;
    QStringView m_folded;
    bool m_ascii;
    FieldType m_type;
    StorageClass m_storage;
    // A needle of "e" sets both flags, so every non-NULL boolean cell matches it.
    bool m_true = QStringView(u"true").contains(m_folded);
    bool m_false = QStringView(u"false").contains(m_folded);
};

} // namespace

bool RowFilter::containsFolded(QStringView haystack, QStringView foldedNeedle)
{
    return haystack.contains(foldedNeedle, Qt::CaseInsensitive);
}

std::vector<bool> RowFilter::match(const MemoryTable &table, const std::vector<int> &fields,
                                   QStringView text, const std::vector<bool> *within,
                                   const std::function<bool()> &cancelled)
{
    const auto rows = static_cast<size_t>(table.storedRowCount());
    // A `within` vector of the wrong size is ignored and every row starts as a candidate.
    std::vector<bool> result =
        within && within->size() == rows ? *within : std::vector<bool>(rows, true);
    // On cancel the partly narrowed vector is dropped and an empty one returned.
    if (!narrow(table, fields, text, result, cancelled))
        return {};
    return result;
}

bool RowFilter::narrow(const MemoryTable &table, const std::vector<int> &fields, QStringView text,
                       std::vector<bool> &candidates, const std::function<bool()> &cancelled)
{
    const auto rows = static_cast<size_t>(table.storedRowCount());
    if (candidates.size() != rows)
        candidates.assign(rows, true);
    // An empty text leaves the candidates as they are, so rows already ruled out stay out.
    if (text.isEmpty())
        return true;

    const QString folded = text.toString().toCaseFolded();
    std::vector<ColumnMatcher> matchers;
    for (int field : fields) {
        if (field < 0 || field >= table.fieldCount())
            continue;
        ColumnMatcher matcher(table, field, folded);
        if (matcher.canMatch())
            matchers.push_back(matcher);
    }
    // No column can hold the text, so every row is cleared without reading a cell.
    if (matchers.empty()) {
        candidates.assign(rows, false);
        return true;
    }
    for (size_t row = 0; row < rows; ++row) {
        // The check counts all rows, ruled out or not, so it runs every kCancelCheckRows rows
        // however few candidates remain; returning here leaves the later rows untouched.
        if (cancelled && row % kCancelCheckRows == 0 && cancelled())
            return false;
        if (!candidates[row])
            continue;
        const auto matches = [row](const ColumnMatcher &matcher) {
            return matcher.matches(static_cast<qsizetype>(row));
        };
        // std::none_of stops at the first column that matches, so a row keeps its entry as soon as
        // one column holds the text.
        if (std::none_of(matchers.begin(), matchers.end(), matches))
            candidates[row] = false;
    }
    return true;
}

} // namespace rowcrate

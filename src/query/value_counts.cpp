/*
 * Builds a value-frequency table for one column over the given rows: one output row per distinct
 * value, with its count and its share of all the rows, most frequent first. Numbers, dates and
 * times are grouped by sorting order keys, while text and binary values are hashed and their
 * distinct values then sorted; NULLs form a group of their own. A Stopper asks the progress
 * callback every 65,536 rows, and a false answer stops the count, resets the output and sets an
 * error text.
 */
#include "query/value_counts.h"

#include "core/row_identifier.h"
#include "core/text_collation.h"
#include "query/value_order_key.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace rowcrate
{

namespace
{

constexpr qint64 kProgressStep = qint64(1) << 16;

/// One distinct value: the first row holding it (in the given order) and how many do.
struct Group {
    uint32_t row = 0;
    qint64 count = 0;
};

class Stopper
{
  public:
    Stopper(const ValueCounts::Progress &progress, qint64 total)
        : m_progress(progress), m_total(total)
    {
    }
    // `done` counts from 1, so the callback is asked at rows 65,536, 131,072 and so on; once it
    // answers false, no further call is made.
    bool goOn(qint64 done)
    {
        if (!m_stopped && m_progress && done % kProgressStep == 0)
            m_stopped = !m_progress(done, m_total);
        return !m_stopped;
    }

  private:
    const ValueCounts::Progress &m_progress;
    qint64 m_total;
    bool m_stopped = false;
};

/// Groups of a number, date or time column in value order.
bool groupKeys(const MemoryTable &table, int field, const std::vector<uint32_t> &rows,
               Stopper &stop, std::vector<Group> &groups)
{
    const bool floats = storageClass(table.field(field).type) == StorageClass::Float;
    struct Keyed {
        uint64_t key;
        uint32_t index; ///< position in rows, so the first row of a value is the first shown
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!stop.goOn(qint64(i) + 1))
            return false;
        if (!table.isNull(rows[i], field))
            keyed.push_back({ValueOrderKey::of(table, rows[i], field, floats), uint32_t(i)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        // Equal keys are ordered by position, so each run of equal keys starts with the earliest
        // row in the given order, the one whose value is copied out.
        return a.key < b.key || (a.key == b.key && a.index < b.index);
    });
    for (size_t i = 0; i < keyed.size();) {
        size_t j = i + 1;
        while (j < keyed.size() && keyed[j].key == keyed[i].key)
            ++j;
        // Keys 5, 5, 7 at positions 0 to 2 give the groups (rows[0], 2) and (rows[2], 1).
        groups.push_back({rows[keyed[i].index], qint64(j - i)});
        i = j;
    }
    return true;
}

/// The distinct values of a text or binary column with their groups, in no order.
template <typename View, typename ValueAt>
bool hashGroups(const std::vector<uint32_t> &rows, const MemoryTable &table, int field,
                Stopper &stop, const ValueAt &valueAt, std::vector<std::pair<View, Group>> &out)
{
    QHash<View, Group> hash;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!stop.goOn(qint64(i) + 1))
            return false;
        if (table.isNull(rows[i], field))
            continue;
        // The hash creates a zero Group on first sight, so a count of zero before the increment
        // marks the first row holding the value.
        Group &g = hash[valueAt(rows[i])];
        if (g.count++ == 0)
            g.row = rows[i];
    }
    out.reserve(size_t(hash.size()));
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        out.emplace_back(it.key(), it.value());
    return true;
}

template <typename View, typename Less>
void appendInOrder(std::vector<std::pair<View, Group>> &distinct, const Less &less,
                   std::vector<Group> &groups)
{
    std::sort(distinct.begin(), distinct.end(),
              [&](const auto &a, const auto &b) { return less(a.first, b.first); });
    for (const auto &entry : distinct)
        groups.push_back(entry.second);
}

} // namespace

bool ValueCounts::build(const MemoryTable &table, int field, const std::vector<uint32_t> &rows,
                        MemoryTable &out, QString *error, const Progress &progress,
                        const QLocale &locale)
{
    auto fail = [&](const QString &text) {
        out = MemoryTable();
        if (error)
            *error = text;
        return false;
    };
    const FieldDef &source = table.field(field);
    if (hasRowIdentifierPrefix(source.name))
        return fail(QStringLiteral("The row identifier has no values to count."));

    Stopper stop(progress, qint64(rows.size()));
    std::vector<Group> groups;
    bool done = false;
    switch (storageClass(source.type)) {
    case StorageClass::Int:
    case StorageClass::Float:
    case StorageClass::DateTime:
        done = groupKeys(table, field, rows, stop, groups);
        break;
    case StorageClass::Text: {
        std::vector<std::pair<QStringView, Group>> distinct;
        done = hashGroups(
            rows, table, field, stop, [&](uint32_t row) { return table.textValue(row, field); },
            distinct);
        // Text order comes from locale collation: every distinct text is added and weighed before
        // any comparison.
        TextCollation collation(locale);
        for (const auto &entry : distinct)
            collation.add(entry.first);
        collation.weigh();
        appendInOrder(
            distinct, [&](QStringView a, QStringView b) { return collation.compare(a, b) < 0; },
            groups);
        break;
    }
    case StorageClass::Bytes: {
        std::vector<std::pair<QByteArrayView, Group>> distinct;
        done = hashGroups(
            rows, table, field, stop, [&](uint32_t row) { return table.bytesValue(row, field); },
            distinct);
        appendInOrder(
            distinct, [](QByteArrayView a, QByteArrayView b) { return a < b; }, groups);
        break;
    }
    // A column without a storage class gets no value groups; only its NULLs, if any, are counted.
    case StorageClass::None:
        done = true;
        break;
    }
    if (!done)
        return fail(QStringLiteral("Counting was stopped."));

    qint64 nulls = 0;
    qint64 firstNull = -1;
    for (const uint32_t row : rows) {
        if (table.isNull(row, field)) {
            if (nulls++ == 0)
                firstNull = row;
        }
    }
    // NULL sorts first, as it does in the grid; a stable sort keeps value order among ties.
    if (nulls > 0)
        groups.insert(groups.begin(), Group{uint32_t(firstNull), nulls});
    // Counts NULL 3, "a" 5, "b" 3 end as "a", NULL, "b"; NULL stays ahead of "b" because it was
    // inserted first.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group &a, const Group &b) { return a.count > b.count; });

    FieldDef value = source;
    value.visible = true;
    value.readOnly = false;
    value.required = false;
    value.kind = FieldKind::Data;
    FieldDef count = FieldDef::of(kCountField.toString(), FieldType::LargeInt);
    FieldDef share = FieldDef::of(kShareField.toString(), FieldType::Float);
    share.displayLabel = QStringLiteral("share (%)");
    // A source column already named like the count or share column makes that column take a unique
    // name; the share name is checked against both earlier columns.
    if (count.name.compare(value.name, Qt::CaseInsensitive) == 0)
        count.name = uniqueFieldName(count.name, {value});
    if (share.name.compare(value.name, Qt::CaseInsensitive) == 0)
        share.name = uniqueFieldName(share.name, {value, count});
    out = MemoryTable();
    out.setFields({value, count, share});
    out.reserveRows(groups.size());
    const double total = double(rows.size());
    for (const Group &g : groups) {
        const qsizetype row = out.appendRow();
        out.copyValue(row, 0, table, g.row, field);
        out.setInt(row, 1, g.count);
        // The share is a percentage rounded to two decimals: 1 row of 3 gives round(3333.33) / 100
        // = 33.33. With no rows there are no groups, so this never divides by zero.
        out.setFloat(row, 2, std::round(double(g.count) * 10000.0 / total) / 100.0);
    }
    return true;
}

} // namespace rowcrate

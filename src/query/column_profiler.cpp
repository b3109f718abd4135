/*
 * Computes one column's profile over a given list of rows, choosing the path by the field's
 * storage class. Number, date and time columns become order-keeping 64-bit keys, which are sorted
 * once and split into runs of equal keys. The distinct count, the extremes, the top values and the
 * histogram are read from those runs. One more pass finds a row for each needed key, so the texts
 * come from the table's own display formatting. Text and binary columns are grouped in a hash in
 * one pass, and only the distinct values are compared, texts by a locale collator. A shared Pacer
 * calls the progress callback every 65,536 rows and carries a stop through to the end, where
 * profile marks the result canceled.
 */
#include "query/column_profiler.h"

#include "core/memory_table.h"
#include "core/text_collation.h"
#include "query/value_order_key.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace rowcrate
{

namespace
{

// Progress is reported every 2^16 = 65,536 rows, so the callback costs little per row.
constexpr qint64 kProgressStep = qint64(1) << 16;
// Date histograms step in whole days of milliseconds, which matches how edgeText reads an edge as
// milliseconds since the epoch.
constexpr qint64 kMsecsPerDay = 86'400'000;

/// Asks the progress callback every kProgressStep rows; remembers a stop.
class Pacer
{
  public:
    // Holds a reference to the caller's callback, so a Pacer must not outlive it.
    Pacer(const ColumnProfiler::Progress &progress, qint64 total)
        : m_progress(progress), m_total(total)
    {
    }
    /// False once the work should stop.
    bool tick(qint64 done)
    {
        // A count that is not a multiple of kProgressStep skips the callback; e.g. done 65,536
        // calls progress(65536, total). Once stopped, the callback is never asked again and every
        // later tick returns false.
        if (m_stopped || !m_progress || done % kProgressStep != 0)
            return !m_stopped;
        m_stopped = !m_progress(done, m_total);
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }

  private:
    const ColumnProfiler::Progress &m_progress;
    qint64 m_total;
    bool m_stopped = false;
};

// A run of equal keys in the sorted key list: the key and how many rows hold it.
struct Run {
    uint64_t key;
    qint64 count;
};

/// Keeps the k most frequent runs; runs arrive in value order, so among equal counts the
/// earlier (smaller) value stays.
class TopRuns
{
  public:
    explicit TopRuns(size_t k) : m_k(k) {}
    void offer(const Run &run)
    {
        // The first k runs are kept as they come.
        if (m_runs.size() < m_k) {
            m_runs.push_back(run);
            return;
        }
        // Among the runs with the lowest count, the comparator ranks the larger key lowest, so
        // that run is the one a newcomer replaces.
        auto weakest =
            std::min_element(m_runs.begin(), m_runs.end(), [](const Run &a, const Run &b) {
                return a.count < b.count || (a.count == b.count && a.key > b.key);
            });
        // Only a strictly greater count replaces a kept run, so a later run with an equal count
        // never displaces an earlier, smaller key.
        if (run.count > weakest->count)
            *weakest = run;
    }
    std::vector<Run> ordered() const
    {
        std::vector<Run> out = m_runs;
        // Most frequent first, with equal counts in ascending key order, which is value order.
        std::sort(out.begin(), out.end(), [](const Run &a, const Run &b) {
            return a.count > b.count || (a.count == b.count && a.key < b.key);
        });
        return out;
    }

  private:
    size_t m_k;
    std::vector<Run> m_runs;
};

QString edgeText(FieldType type, long double edge)
{
    switch (type) {
    case FieldType::Date:
        // Date, time and date-time edges are read as milliseconds since the epoch in UTC; a date
        // edge shows only its ISO date.
        return QDateTime::fromMSecsSinceEpoch(qint64(edge), Qt::UTC).date().toString(Qt::ISODate);
    case FieldType::Time:
        return QDateTime::fromMSecsSinceEpoch(qint64(edge), Qt::UTC)
            .time()
            .toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
    case FieldType::SQLTimeStamp:
    case FieldType::TimeStampOffset:
        return QDateTime::fromMSecsSinceEpoch(qint64(edge), Qt::UTC)
            .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    default:
        break;
    }
    // Integer edges round up to the first whole value the bin can hold; other numbers get six
    // significant digits.
    if (storageClass(type) == StorageClass::Int)
        return QString::number(qint64(std::ceil(edge)));
    return QString::number(double(edge), 'g', 6);
}

/// Bins of the sorted values' runs; unit > 0 steps in whole units (integers, days), so a
/// small span gets one bin per value and a wider one the same number of values in every bin.
ColumnHistogram histogramOf(const std::vector<Run> &runs, FieldType type, bool floats,
                            long double unit, int maxBins)
{
    ColumnHistogram h;
    auto valueOf = [&](uint64_t key) -> long double {
        return floats ? (long double)ValueOrderKey::toFloat(key)
                      : (long double)ValueOrderKey::toInt(key);
    };
    // For floats only finite keys enter the bins, so NaN and infinities neither stretch the range
    // nor get a bin.
    std::vector<Run> finite;
    for (const Run &r : runs) {
        if (!floats || std::isfinite(ValueOrderKey::toFloat(r.key)))
            finite.push_back(r);
    }
    if (finite.empty())
        return h;
    // Runs are in ascending key order, so the first and last finite runs give the range.
    const long double low = valueOf(finite.front().key);
    const long double high = valueOf(finite.back().key);
    int bins = maxBins;
    long double width = (high - low) / maxBins;
    // When all values are equal there is one bin, one unit wide, labelled with that value.
    if (high == low) {
        bins = 1;
        width = unit > 0 ? unit : 1;
    } else if (unit > 0) {
        // Whole units per bin, so no bin holds one value more than its neighbour by chance.
        const long double units = (high - low) / unit + 1;
        // Example with integers 3 to 100 and 20 bins: units is 98, perBin is ceil(4.9) = 5, width
        // 5 and bins ceil(19.6) = 20. For 1 to 5, perBin is 1 and there are five bins, one per
        // value.
        const long double perBin = std::ceil(units / maxBins);
        width = perBin * unit;
        bins = int(std::ceil(units / perBin));
    }
    h.counts.assign(size_t(bins), 0);
    for (const Run &r : finite) {
        // The index is capped at bins - 1 because with floats the width is the span over maxBins,
        // so the largest value computes to index maxBins exactly and belongs in the last bin.
        const int bin = std::min(bins - 1, int((valueOf(r.key) - low) / width));
        h.counts[size_t(bin)] += r.count;
    }
    for (int i = 0; i < bins; ++i)
        h.labels.push_back(edgeText(type, low + width * i));
    return h;
}

/// The first row (in the given order) holding each of the keys (sorted, unique).
std::vector<qint64> rowsOfKeys(const MemoryTable &table, int field,
                               const std::vector<uint32_t> &rows, const std::vector<uint64_t> &keys,
                               bool floats)
{
    // -1 marks a key for which no row has been found yet.
    std::vector<qint64> found(keys.size(), -1);
    size_t missing = keys.size();
    for (const uint32_t row : rows) {
        if (missing == 0)
            break;
        if (table.isNull(row, field))
            continue;
        const uint64_t key = ValueOrderKey::of(table, row, field, floats);
        // keys must be sorted and unique for this binary search, and found lines up with them by
        // index.
        const auto it = std::lower_bound(keys.begin(), keys.end(), key);
        if (it == keys.end() || *it != key)
            continue;
        qint64 &slot = found[size_t(it - keys.begin())];
        // Only the first row in the given order counts, so a shown text is that of the earliest
        // row holding the key.
        if (slot < 0) {
            slot = row;
            --missing;
        }
    }
    return found;
}

void profileNumbers(const MemoryTable &table, int field, const std::vector<uint32_t> &rows,
                    Pacer &pacer, ColumnProfile &p)
{
    const FieldType type = p.type;
    // Float storage uses float keys; integer and date-time storage use integer keys.
    const bool floats = storageClass(type) == StorageClass::Float;
    std::vector<uint64_t> keys;
    keys.reserve(rows.size());
    __extension__ __int128 intSum = 0; // a million 64-bit values cannot overflow it
    long double floatSum = 0;
    qint64 summed = 0;
    qint64 done = 0;
    for (const uint32_t row : rows) {
        // On a stop the profile keeps only the NULLs counted so far, and profile marks it
        // canceled.
        if (!pacer.tick(++done))
            return;
        if (table.isNull(row, field)) {
            ++p.nulls;
            continue;
        }
        if (floats) {
            const double v = table.floatValue(row, field);
            keys.push_back(ValueOrderKey::ofFloat(v));
            // NaN still gets a key, so it counts as a distinct value and can be among the top
            // values, but it stays out of the mean.
            if (!std::isnan(v)) {
                floatSum += v;
                ++summed;
            }
        } else {
            const qint64 v = table.intValue(row, field);
            keys.push_back(ValueOrderKey::ofInt(v));
            intSum += v;
            ++summed;
        }
    }
    // With only NULLs or no rows, everything but the NULL count stays unset.
    if (keys.empty())
        return;
    // Sorting brings equal values together in the order the grid uses, so runs, extremes and top
    // values all come from one scan.
    std::sort(keys.begin(), keys.end());

    std::vector<Run> runs;
    TopRuns top(ColumnProfiler::kTopValues);
    // Each run spans i up to j; e.g. keys a, a, b give the runs (a, 2) and (b, 1).
    for (size_t i = 0; i < keys.size();) {
        size_t j = i + 1;
        while (j < keys.size() && keys[j] == keys[i])
            ++j;
        runs.push_back({keys[i], qint64(j - i)});
        top.offer(runs.back());
        i = j;
    }
    // The key list is freed before the extra table pass, as the runs hold all that is still
    // needed.
    keys = {};
    p.distinct = qint64(runs.size());

    // NaN sorts last but is no extreme unless it is all there is.
    const Run &highest = floats && runs.size() > 1 && runs.back().key == ValueOrderKey::kNan
                             ? runs[runs.size() - 2]
                             : runs.back();
    const std::vector<Run> best = top.ordered();
    // Keys whose display texts are needed: the minimum, the maximum and the top values, which may
    // overlap.
    std::vector<uint64_t> wanted{runs.front().key, highest.key};
    for (const Run &r : best)
        wanted.push_back(r.key);
    std::vector<uint64_t> sortedWanted = wanted;
    std::sort(sortedWanted.begin(), sortedWanted.end());
    // Deduplicated and sorted, so rowsOfKeys can binary-search them and each key is looked up
    // once.
    sortedWanted.erase(std::unique(sortedWanted.begin(), sortedWanted.end()), sortedWanted.end());
    const std::vector<qint64> found = rowsOfKeys(table, field, rows, sortedWanted, floats);
    // Texts come from table.displayText for a row holding the key, so they match the grid's
    // formatting; a key with no row found gives an empty text.
    auto textOf = [&](uint64_t key) {
        const auto it = std::lower_bound(sortedWanted.begin(), sortedWanted.end(), key);
        const qint64 row = found[size_t(it - sortedWanted.begin())];
        return row < 0 ? QString() : table.displayText(row, field);
    };

    p.hasRange = true;
    p.minimum = textOf(runs.front().key);
    p.maximum = textOf(highest.key);
    for (const Run &r : best)
        p.topValues.push_back({textOf(r.key), r.count});

    // Booleans and date-time storage go through the same keys but get no mean.
    const bool isNumber =
        type != FieldType::Boolean && storageClass(type) != StorageClass::DateTime;
    if (isNumber && summed > 0) {
        p.hasMean = true;
        // Integer sums are divided as long double; e.g. 1, 2 and 4 give 7 / 3, about 2.33.
        p.mean = floats ? double(floatSum / summed) : double((long double)intSum / summed);
    }
    // Booleans get a range and top values but no histogram.
    if (type == FieldType::Boolean)
        return;
    long double unit = 0;
    // Dates bin in whole days and integer storage in whole numbers; any other type keeps unit 0
    // and gets equal-width bins over its span.
    if (type == FieldType::Date)
        unit = kMsecsPerDay;
    else if (storageClass(type) == StorageClass::Int)
        unit = 1;
    p.histogram = histogramOf(runs, type, floats, unit, ColumnProfiler::kHistogramBins);
    // A last bin that holds the largest value alone needs no upper edge.
    if (!p.histogram.isEmpty() && p.histogram.labels.back() != p.maximum)
        p.histogram.upperLabel = p.maximum;
}

// A distinct value's row count and the first row that held it.
struct Group {
    uint32_t row = 0;
    qint64 count = 0;
};

// Counts code points rather than UTF-16 units: a surrogate pair counts once, so a 3-unit text
// ending in one pair counts 2.
qint64 characterCount(QStringView text)
{
    qint64 count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --count;
    }
    return count;
}

/// Top values of hashed groups: count first, then the value order `less`.
template <typename Key, typename Less>
std::vector<std::pair<Key, Group>> topGroups(const QHash<Key, Group> &groups, const Less &less)
{
    std::vector<std::pair<Key, Group>> all;
    all.reserve(size_t(groups.size()));
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        all.emplace_back(it.key(), it.value());
    // k is at most kTopValues and never more than there are groups; e.g. 4 groups keep all 4.
    const size_t k = std::min(all.size(), size_t(ColumnProfiler::kTopValues));
    // Only the first k entries are put in order: count descending, then less for ties, so equal
    // counts follow the column's value order.
    std::partial_sort(all.begin(), all.begin() + qsizetype(k), all.end(),
                      [&](const auto &a, const auto &b) {
                          if (a.second.count != b.second.count)
                              return a.second.count > b.second.count;
                          return less(a.first, b.first);
                      });
    all.resize(k);
    return all;
}

/// Counts the rows of each value (`valueOf` gives nothing for NULL); false when stopped.
template <typename Key, typename ValueOf>
bool groupValues(const std::vector<uint32_t> &rows, Pacer &pacer, ColumnProfile &p,
                 QHash<Key, Group> &groups, const ValueOf &valueOf)
{
    qint64 done = 0;
    for (const uint32_t row : rows) {
        if (!pacer.tick(++done))
            return false;
        const std::optional<Key> value = valueOf(row);
        if (!value) {
            ++p.nulls;
            continue;
        }
        // operator[] inserts a zero group for a new value, and the first row is recorded on that
        // first hit.
        Group &g = groups[*value];
        if (g.count++ == 0)
            g.row = row;
    }
    return true;
}

void profileTexts(const MemoryTable &table, int field, const std::vector<uint32_t> &rows,
                  const QLocale &locale, Pacer &pacer, ColumnProfile &p)
{
    // The keys are views into the table's text, so the table must not change while the hash is in
    // use.
    QHash<QStringView, Group> groups;
    if (!groupValues(rows, pacer, p, groups, [&](uint32_t row) -> std::optional<QStringView> {
            if (table.isNull(row, field))
                return std::nullopt;
            return table.textValue(row, field);
        }))
        return;
    // Each distinct non-NULL text is one hash key, so the distinct count is exact.
    p.distinct = groups.size();
    if (groups.isEmpty())
        return;

    // The collator is given each distinct text once and weighed before any comparison, so only the
    // distinct values meet it.
    TextCollation collation(locale);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        collation.add(it.key());
    collation.weigh();
    auto less = [&](QStringView a, QStringView b) { return collation.compare(a, b) < 0; };

    // Any group can start all four choices; the loop then keeps the extremes by collation order.
    QStringView minimum = groups.cbegin().key();
    QStringView maximum = minimum;
    QStringView shortest = minimum;
    QStringView longest = minimum;
    qint64 shortestLength = characterCount(shortest);
    qint64 longestLength = shortestLength;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QStringView text = it.key();
        if (less(text, minimum))
            minimum = text;
        if (less(maximum, text))
            maximum = text;
        const qint64 length = characterCount(text);
        // For both shortest and longest, equal lengths are broken by collation order, and the
        // smaller text wins.
        if (length < shortestLength || (length == shortestLength && less(text, shortest))) {
            shortest = text;
            shortestLength = length;
        }
        if (length > longestLength || (length == longestLength && less(text, longest))) {
            longest = text;
            longestLength = length;
        }
    }
    p.hasRange = true;
    p.minimum = minimum.toString();
    p.maximum = maximum.toString();
    p.hasLengths = true;
    p.shortest = shortest.toString();
    p.longest = longest.toString();
    p.shortestLength = shortestLength;
    p.longestLength = longestLength;
    // Top values are the text groups ranked by count, with ties in collation order.
    for (const auto &[text, group] : topGroups(groups, less))
        p.topValues.push_back({text.toString(), group.count});
}

QString bytesPreview(QByteArrayView bytes)
{
    constexpr qsizetype kShown = 8;
    // The first eight bytes as hex pairs separated by spaces, with a mark appended for longer
    // values; e.g. bytes 01 02 03 give "01 02 03 (3 bytes)".
    QString text =
        QString::fromLatin1(bytes.first(std::min(kShown, bytes.size())).toByteArray().toHex(' '));
    if (bytes.size() > kShown)
        text += QChar(0x2026);
    return QStringLiteral("%1 (%2 bytes)").arg(text).arg(bytes.size());
}

void profileBytes(const MemoryTable &table, int field, const std::vector<uint32_t> &rows,
                  Pacer &pacer, ColumnProfile &p)
{
    // Binary columns get no range because hasRange stays false; lengths and top values break ties
    // by plain byte order.
    QHash<QByteArrayView, Group> groups;
    if (!groupValues(rows, pacer, p, groups, [&](uint32_t row) -> std::optional<QByteArrayView> {
            if (table.isNull(row, field))
                return std::nullopt;
            return table.bytesValue(row, field);
        }))
        return;
    p.distinct = groups.size();
    if (groups.isEmpty())
        return;
    auto less = [](QByteArrayView a, QByteArrayView b) { return a < b; };
    QByteArrayView shortest = groups.cbegin().key();
    QByteArrayView longest = shortest;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QByteArrayView v = it.key();
        if (v.size() < shortest.size() || (v.size() == shortest.size() && less(v, shortest)))
            shortest = v;
        if (v.size() > longest.size() || (v.size() == longest.size() && less(v, longest)))
            longest = v;
    }
    p.hasLengths = true;
    p.shortest = bytesPreview(shortest);
    p.longest = bytesPreview(longest);
    p.shortestLength = shortest.size();
    p.longestLength = longest.size();
    for (const auto &[bytes, group] : topGroups(groups, less))
        p.topValues.push_back({bytesPreview(bytes), group.count});
}

} // namespace

std::vector<uint32_t> ColumnProfiler::shownRows(const MemoryTable &table)
{
    // Each display position pos maps through rowAt to a physical row, so the list follows the
    // table's display order.
    std::vector<uint32_t> rows(size_t(table.rowCount()));
    for (qsizetype pos = 0; pos < table.rowCount(); ++pos)
        rows[size_t(pos)] = uint32_t(table.rowAt(pos));
    return rows;
}

ColumnProfile ColumnProfiler::profile(const MemoryTable &table, int field,
                                      const std::vector<uint32_t> &rows,
                                      const Progress &progress) const
{
    ColumnProfile p;
    p.field = field;
    p.name = table.field(field).name;
    p.type = table.field(field).type;
    p.rows = qint64(rows.size());
    Pacer pacer(progress, p.rows);
    // The storage class picks the path: number-like storage goes through sorted keys, text and
    // bytes through hashing.
    switch (storageClass(p.type)) {
    case StorageClass::Int:
    case StorageClass::Float:
    case StorageClass::DateTime:
        profileNumbers(table, field, rows, pacer, p);
        break;
    case StorageClass::Text:
        profileTexts(table, field, rows, m_locale, pacer, p);
        break;
    case StorageClass::Bytes:
        profileBytes(table, field, rows, pacer, p);
        break;
    case StorageClass::None:
        // A None storage class holds no values, so every row counts as NULL.
        p.nulls = p.rows;
        break;
    }
    // A stop the Pacer saw during the scan is kept.
    p.canceled = pacer.stopped();
    // A final call with all rows done reports the column finished and lets the caller stop here
    // too; a false answer marks even a complete profile canceled.
    if (!p.canceled && progress)
        p.canceled = !progress(p.rows, p.rows);
    return p;
}

} // namespace rowcrate

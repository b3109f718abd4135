// Over 600 lines on purpose: the column arrays, the arenas, sorting and the row filter all work on
// one private layout, and splitting them would put that layout in a header of its own.
#include "core/memory_table.h"

#include "core/number_text.h"
#include "core/text_collation.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace rowcrate {

namespace {

// Chunks fill up to 4 MiB (4 << 20) and start at 4 KiB (4 << 10), so the sizes run 4, 8, 16 KiB
// and so on until they reach 4 MiB and stay there.
constexpr size_t kChunkBytes = size_t(4) << 20;
constexpr size_t kFirstChunkBytes = size_t(4) << 10;
// A reference keeps the offset in its low 40 bits and the chunk index in the 24 bits above them.
constexpr int kOffsetBits = 40;
constexpr uint64_t kOffsetMask = (uint64_t(1) << kOffsetBits) - 1;

/// Append-only byte store cut into chunks, so growing never copies what is
/// already stored. A reference packs the chunk index and the offset in it.
class Arena
{
public:
    // Copies the bytes and returns a reference that at() turns back into a pointer. Stored bytes
    // never move, because every chunk is a separate heap block held through unique_ptr and only
    // the vector of chunk handles can reallocate, so views into earlier values stay valid while
    // new values are stored.
    uint64_t store(const void *data, size_t bytes)
    {
        // Nothing is stored for an empty value and 0 comes back; callers see a zero length and
        // never call at() with that reference.
        if (bytes == 0)
            return 0;
        // Values above 1 MiB (a quarter of a full chunk) take the branch below. m_current is left
        // alone, so later small values keep filling the chunk that was open.
        if (bytes > kChunkBytes / 4) {
            // Large values get a chunk of their own; the current chunk stays open.
            m_chunks.push_back({std::make_unique_for_overwrite<char[]>(bytes), bytes, bytes});
            std::memcpy(m_chunks.back().data.get(), data, bytes);
            return ref(m_chunks.size() - 1, 0);
        }
        // Opens a new chunk when there is none yet or the value does not fit into what the current
        // chunk has left. The unused tail of the old chunk is never filled after that.
        if (m_current < 0 || m_chunks[static_cast<size_t>(m_current)].used + bytes >
                                 m_chunks[static_cast<size_t>(m_current)].capacity) {
            // Chunks double up to their full size, so a small column does not hold megabytes.
            const size_t grown = m_current < 0 ? kFirstChunkBytes
                                               : std::min(kChunkBytes, 2 * m_chunks[static_cast<size_t>(m_current)].capacity);
            // A first small value bigger than the start size sets the chunk size. For example, a
            // 10 000-byte value in an empty arena gets a 10 000-byte chunk, and the next chunk is
            // 20 000 bytes.
            const size_t size = std::max(grown, bytes);
            m_chunks.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
            m_current = static_cast<long>(m_chunks.size() - 1);
        }
        Chunk &chunk = m_chunks[static_cast<size_t>(m_current)];
        const size_t offset = chunk.used;
        std::memcpy(chunk.data.get() + offset, data, bytes);
        // The used count is rounded up to an even number, so the next value starts on a two-byte
        // boundary that char16_t reads need. For example, storing 3 bytes at offset 0 moves used
        // to 4.
        chunk.used += (bytes + 1) & ~size_t(1); // keep UTF-16 data aligned
        return ref(static_cast<size_t>(m_current), offset);
    }

    // Takes a reference returned by store() for a non-empty value. The reference is unpacked into
    // a chunk index and an offset without any range check.
    const char *at(uint64_t reference) const
    {
        return m_chunks[reference >> kOffsetBits].data.get() + (reference & kOffsetMask);
    }

    void clear()
    {
        m_chunks.clear();
        m_current = -1;
    }

    size_t capacity() const
    {
        size_t total = 0;
        for (const Chunk &c : m_chunks)
            total += c.capacity;
        return total;
    }

private:
    // capacity is the size of the allocated block and used is the bytes handed out, padding
    // included; a chunk holding one large value has both equal to its size.
    struct Chunk {
        std::unique_ptr<char[]> data;
        size_t capacity;
        size_t used;
    };

    static uint64_t ref(size_t chunk, size_t offset) { return (uint64_t(chunk) << kOffsetBits) | offset; }

    std::vector<Chunk> m_chunks;
    // An index into m_chunks, not a pointer, so it stays valid when push_back reallocates the
    // vector. -1 means no small-value chunk is open.
    long m_current = -1;
};

// Builds a UTC QDateTime, so the stored milliseconds come back as the same wall-clock reading with
// no local-zone or daylight-saving shift.
QDateTime fromMsecs(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// The date and time are read in the value's own zone and then put back together as UTC. A value
// reading 09:30 local time is stored as 09:30 UTC, with its offset dropped.
qint64 toMsecs(const QDateTime &value)
{
    // Keep the wall-clock reading whatever zone the value carries.
    return QDateTime(value.date(), value.time(), Qt::UTC).toMSecsSinceEpoch();
}

/// Four first-level weights from depth on, packed so integer order is text order.
uint64_t weightKey(QStringView s, qsizetype depth, const TextCollation &collation)
{
    // Each of the four positions depth to depth+3 takes 16 bits, the first in the highest bits,
    // and positions past the string's end add 0. For example, "ab" at depth 0 gives weight(a) <<
    // 48 | weight(b) << 32.
    uint64_t key = 0;
    for (qsizetype i = depth; i < depth + 4; ++i) {
        key <<= 16;
        if (i < s.size())
            key |= collation.weight(s.utf16()[i]);
    }
    return key;
}

// key is a packed weight group or a collation rank, depending on the pass; row is the physical row
// and breaks ties.
struct KeyedRow {
    uint64_t key;
    uint32_t row;
};

/// Gives each row of [begin, end) its text's rank in the full collation order as key. The
/// collator compares distinct texts only, however often each occurs.
template <typename TextAt>
void rankByCollation(std::vector<KeyedRow> &items, size_t begin, size_t end,
                     const TextCollation &collation, const TextAt &textAt)
{
    // Identical texts share one entry: index maps a text to its slot in distinct, and valueOf
    // keeps each item's slot. For example, items "b","a","b" give distinct [b,a] and valueOf
    // [0,1,0].
    QHash<QStringView, uint32_t> index;
    std::vector<QStringView> distinct;
    std::vector<uint32_t> valueOf(end - begin);
    for (size_t i = begin; i < end; ++i) {
        const QStringView text = textAt(items[i].row);
        auto it = index.constFind(text);
        if (it == index.constEnd()) {
            it = index.insert(text, static_cast<uint32_t>(distinct.size()));
            distinct.push_back(text);
        }
        valueOf[i - begin] = it.value();
    }
    // Only the distinct texts are sorted, by their positions in distinct. With distinct [b,a] the
    // order is [1,0].
    std::vector<uint32_t> order(distinct.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return collation.compare(distinct[a], distinct[b]) < 0;
    });
    // rank inverts the sorted order, giving each distinct text its place. With order [1,0], "a"
    // gets 0 and "b" gets 1, so the items' keys become [1,0,1].
    std::vector<uint32_t> rank(distinct.size());
    for (uint32_t r = 0; r < order.size(); ++r)
        rank[order[r]] = r;
    for (size_t i = begin; i < end; ++i)
        items[i].key = rank[valueOf[i - begin]];
}

/// Multikey sort of text rows: order by four first-level weights at a time
/// and only descend into runs that still tie, so long shared prefixes cost
/// little; runs equal to their end go to the full comparison. Ties keep
/// physical order, which makes the result stable.
template <typename TextAt>
void sortTextRows(std::vector<KeyedRow> &items, size_t begin, size_t end, qsizetype depth,
                  bool ascending, const TextCollation &collation, const TextAt &textAt)
{
    // depth counts UTF-16 units already compared. From 256 on, no more weight groups are built and
    // the collator compares the texts directly.
    constexpr qsizetype kMaxKeyDepth = 256;
    if (end - begin < 2)
        return;
    constexpr size_t kFewRows = 16;
    // Runs of 16 rows or fewer go straight to pairwise collator comparisons, because that costs
    // less than setting up a hash for them.
    if (depth >= kMaxKeyDepth && end - begin <= kFewRows) {
        // Only accents, case or what lies past the key depth differ: the collator decides.
        std::sort(items.begin() + begin, items.begin() + end,
                  [&](const KeyedRow &a, const KeyedRow &b) {
                      const int c = collation.compare(textAt(a.row), textAt(b.row));
                      if (c != 0)
                          return ascending ? c < 0 : c > 0;
                      return a.row < b.row;
                  });
        return;
    }
    // For many rows the collator ranks the run's distinct texts once, and the integer sort below
    // orders the rows by that rank.
    if (depth >= kMaxKeyDepth) {
        // As above, for many rows: each distinct text meets the collator once.
        rankByCollation(items, begin, end, collation, textAt);
    } else {
        for (size_t i = begin; i < end; ++i)
            items[i].key = weightKey(textAt(items[i].row), depth, collation);
    }
    // Rows with equal keys are ordered by physical row in both directions, so a descending sort
    // also keeps ties in their physical order.
    std::sort(items.begin() + begin, items.begin() + end, [&](const KeyedRow &a, const KeyedRow &b) {
        if (a.key != b.key)
            return ascending ? a.key < b.key : a.key > b.key;
        return a.row < b.row;
    });
    // Walks runs of equal keys. Only runs of two or more rows can still be out of order, and only
    // they recurse.
    for (size_t i = begin; i < end;) {
        size_t j = i + 1;
        while (j < end && items[j].key == items[i].key)
            ++j;
        // Once depth has reached 256 the keys are full collation ranks, so equal keys are final
        // and the loop does not recurse again.
        if (j - i > 1 && depth < kMaxKeyDepth) {
            bool longer = false;
            for (size_t k = i; k < j && !longer; ++k)
                longer = textAt(items[k].row).size() > depth + 4;
            // Equal keys over whole strings: only length, accents or case can still differ.
            sortTextRows(items, i, j, longer ? depth + 4 : kMaxKeyDepth, ascending, collation,
                         textAt);
        }
        i = j;
    }
}

} // namespace

// Only the vectors that match the storage class get values. Each of those holds one entry per
// physical row, and the vectors for the other storages stay empty.
struct MemoryTable::Column {
    StorageClass storage = StorageClass::None;
    FieldType type = FieldType::Unknown;
    // One bit per row in std::vector<bool>; true means NULL, and new cells start as NULL.
    std::vector<bool> nulls;
    std::vector<qint64> ints; // Int and DateTime storage
    std::vector<double> floats;
    std::vector<uint64_t> refs; // Text and Bytes storage
    std::vector<uint32_t> lengths; // UTF-16 units or bytes
    Arena arena;

    // Adds a NULL cell at the end, with a zero placeholder in the vectors that belong to the
    // column's storage.
    void append()
    {
        nulls.push_back(true);
        switch (storage) {
        case StorageClass::Int:
        case StorageClass::DateTime:
            ints.push_back(0);
            break;
        case StorageClass::Float:
            floats.push_back(0.0);
            break;
        case StorageClass::Text:
        case StorageClass::Bytes:
            refs.push_back(0);
            lengths.push_back(0);
            break;
        case StorageClass::None:
            break;
        }
    }

    // Skips empty vectors, so erase() only touches the arrays this column's storage uses.
    template <typename V> static void eraseAt(V &v, qsizetype row)
    {
        if (!v.empty())
            v.erase(v.begin() + row);
    }

    void erase(qsizetype row)
    {
        eraseAt(nulls, row);
        eraseAt(ints, row);
        eraseAt(floats, row);
        eraseAt(refs, row);
        eraseAt(lengths, row);
    }

    void clear()
    {
        nulls.clear();
        ints.clear();
        floats.clear();
        refs.clear();
        lengths.clear();
        arena.clear();
    }

    void reserve(size_t n)
    {
        nulls.reserve(n);
        switch (storage) {
        case StorageClass::Int:
        case StorageClass::DateTime:
            ints.reserve(n);
            break;
        case StorageClass::Float:
            floats.reserve(n);
            break;
        case StorageClass::Text:
        case StorageClass::Bytes:
            refs.reserve(n);
            lengths.reserve(n);
            break;
        case StorageClass::None:
            break;
        }
    }

    /// Stores a text or byte value; length counts UTF-16 units or bytes.
    void put(qsizetype row, const void *data, size_t bytes, uint32_t length)
    {
        const auto i = static_cast<size_t>(row);
        refs[i] = arena.store(data, bytes);
        lengths[i] = length;
        nulls[i] = false;
    }

    // An empty text gives a non-null empty view. textValue() returns a null view for a NULL cell,
    // so callers can tell an empty string from NULL.
    QStringView text(qsizetype row) const
    {
        const uint32_t len = lengths[static_cast<size_t>(row)];
        if (len == 0)
            return QStringView(u"", 0);
        return QStringView(reinterpret_cast<const char16_t *>(arena.at(refs[static_cast<size_t>(row)])),
                           static_cast<qsizetype>(len));
    }

    // As with text(), a zero length never reaches the arena, so the reference of 0 stored for
    // empty values is never read.
    QByteArrayView bytes(qsizetype row) const
    {
        const uint32_t len = lengths[static_cast<size_t>(row)];
        if (len == 0)
            return QByteArrayView("", 0);
        return QByteArrayView(arena.at(refs[static_cast<size_t>(row)]), static_cast<qsizetype>(len));
    }
};

MemoryTable::MemoryTable() = default;
MemoryTable::~MemoryTable() = default;
MemoryTable::MemoryTable(MemoryTable &&) noexcept = default;
MemoryTable &MemoryTable::operator=(MemoryTable &&) noexcept = default;

// A linear scan that ignores case and returns the first match, so two names differing only in case
// resolve to the lower index.
int MemoryTable::fieldIndex(QStringView name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (name.compare(m_fields[i].name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void MemoryTable::setFields(std::vector<FieldDef> fields)
{
    m_fields = std::move(fields);
    rebuildColumns();
}

void MemoryTable::addField(FieldDef field)
{
    m_fields.push_back(std::move(field));
    rebuildColumns();
}

// Type and name are restored after the copy, so the column storage stays the same and the rows
// need no rebuild. Every other attribute comes from def.
void MemoryTable::setFieldAttributes(int col, const FieldDef &def)
{
    FieldDef &f = m_fields[static_cast<size_t>(col)];
    const FieldType type = f.type;
    const QString name = f.name;
    f = def;
    f.type = type;
    f.name = name;
}

// Copies field definitions only. The setFields() call drops this table's rows, and the
// auto-increment counter is not copied.
void MemoryTable::copyStructureFrom(const MemoryTable &other)
{
    setFields(other.m_fields);
}

// A fresh Column per field drops every stored value. m_nextAutoInc is not reset, so numbering
// carries on after a structure change.
void MemoryTable::rebuildColumns()
{
    m_columns.clear();
    for (const FieldDef &f : m_fields) {
        auto c = std::make_unique<Column>();
        c->storage = storageClass(f.type);
        c->type = f.type;
        m_columns.push_back(std::move(c));
    }
    m_rowCount = 0;
    m_order.clear();
    m_sortField = -1;
    clearRowFilter();
}

void MemoryTable::clearRows()
{
    for (auto &c : m_columns)
        c->clear();
    m_rowCount = 0;
    m_order.clear();
    m_sortField = -1;
    clearRowFilter();
}

// The mask is indexed by physical row, so its size must equal storedRowCount(). Any other size
// removes the filter instead.
void MemoryTable::setRowFilter(std::vector<bool> shown)
{
    if (shown.size() != static_cast<size_t>(m_rowCount)) {
        clearRowFilter();
        return;
    }
    m_passes = std::move(shown);
    m_filtered = true;
    rebuildShown();
}

void MemoryTable::clearRowFilter()
{
    m_filtered = false;
    m_passes = {};
    m_shown = {};
}

// Goes through the current display order, either m_order or physical order when that is empty, and
// keeps the rows the mask lets through. That is how a filter follows a later sort.
void MemoryTable::rebuildShown()
{
    if (!m_filtered)
        return;
    m_shown.clear();
    const auto n = static_cast<size_t>(m_rowCount);
    for (size_t pos = 0; pos < n; ++pos) {
        const uint32_t row = m_order.empty() ? static_cast<uint32_t>(pos) : m_order[pos];
        if (m_passes[row])
            m_shown.push_back(row);
    }
}

void MemoryTable::reserveRows(size_t rows)
{
    for (auto &c : m_columns)
        c->reserve(rows);
}

void MemoryTable::advanceAutoInc(qint64 &counter)
{
    // A table file may hold the largest identifier there is: the counter
    // stays there rather than wrapping round to negative numbers.
    if (counter < std::numeric_limits<qint64>::max())
        ++counter;
}

// Every AutoInc column of the new row gets the same number. The loop below then moves the counter
// on once, however many AutoInc columns there are.
qsizetype MemoryTable::appendRow()
{
    const qsizetype row = m_rowCount;
    for (auto &c : m_columns) {
        c->append();
        if (c->type == FieldType::AutoInc) {
            c->ints.back() = m_nextAutoInc;
            c->nulls.back() = false;
        }
    }
    for (const auto &c : m_columns) {
        if (c->type == FieldType::AutoInc) {
            advanceAutoInc(m_nextAutoInc);
            break;
        }
    }
    ++m_rowCount;
    // An ordered table puts the new row at the end of the display order, outside its sort
    // position, until sort() runs again.
    if (!m_order.empty())
        m_order.push_back(static_cast<uint32_t>(row));
    // New rows pass the filter and are appended at the end of the shown list, so no rebuild is
    // needed.
    if (m_filtered) {
        m_passes.push_back(true);
        m_shown.push_back(static_cast<uint32_t>(row));
    }
    return row;
}

// Erasing a cell shifts every later physical row down by one. m_order and the filter mask are
// updated to match, and m_shown is then rebuilt from them.
void MemoryTable::removeRow(qsizetype row)
{
    Q_ASSERT(row >= 0 && row < m_rowCount);
    for (auto &c : m_columns)
        c->erase(row);
    --m_rowCount;
    if (m_filtered)
        m_passes.erase(m_passes.begin() + row);
    // Physical indexes above the removed row drop by one. For example, order [2,0,1] without row 0
    // becomes [2,1] and then [1,0].
    if (!m_order.empty()) {
        const auto removed = static_cast<uint32_t>(row);
        std::erase(m_order, removed);
        for (uint32_t &r : m_order) {
            if (r > removed)
                --r;
        }
    }
    rebuildShown();
}

bool MemoryTable::isNull(qsizetype row, int col) const
{
    return column(col).nulls[static_cast<size_t>(row)];
}

// Text and byte cells get length 0, so later reads give an empty view. The old bytes stay in the
// arena until the rows are cleared.
void MemoryTable::setNull(qsizetype row, int col)
{
    Column &c = column(col);
    c.nulls[static_cast<size_t>(row)] = true;
    if (c.storage == StorageClass::Text || c.storage == StorageClass::Bytes)
        c.lengths[static_cast<size_t>(row)] = 0;
}

// Float values are truncated toward zero, so 2.9 reads as 2 and -2.9 as -2. Text and Bytes columns
// read as 0.
qint64 MemoryTable::intValue(qsizetype row, int col) const
{
    const Column &c = column(col);
    if (c.nulls[static_cast<size_t>(row)])
        return 0;
    switch (c.storage) {
    case StorageClass::Int:
    case StorageClass::DateTime:
        return c.ints[static_cast<size_t>(row)];
    case StorageClass::Float:
        return static_cast<qint64>(c.floats[static_cast<size_t>(row)]);
    default:
        return 0;
    }
}

void MemoryTable::setInt(qsizetype row, int col, qint64 value)
{
    Column &c = column(col);
    Q_ASSERT(c.storage == StorageClass::Int || c.storage == StorageClass::DateTime);
    c.ints[static_cast<size_t>(row)] = value;
    c.nulls[static_cast<size_t>(row)] = false;
    // Writing an ID at or above the counter moves the counter past it. For example, with the
    // counter at 5, setting 9 makes the next appended row get 10; setting 3 leaves it at 5.
    if (c.type == FieldType::AutoInc && value >= m_nextAutoInc) {
        m_nextAutoInc = value;
        advanceAutoInc(m_nextAutoInc);
    }
}

double MemoryTable::floatValue(qsizetype row, int col) const
{
    const Column &c = column(col);
    if (c.nulls[static_cast<size_t>(row)])
        return 0.0;
    switch (c.storage) {
    case StorageClass::Float:
        return c.floats[static_cast<size_t>(row)];
    case StorageClass::Int:
    case StorageClass::DateTime:
        return static_cast<double>(c.ints[static_cast<size_t>(row)]);
    default:
        return 0.0;
    }
}

void MemoryTable::setFloat(qsizetype row, int col, double value)
{
    Column &c = column(col);
    Q_ASSERT(c.storage == StorageClass::Float);
    c.floats[static_cast<size_t>(row)] = value;
    c.nulls[static_cast<size_t>(row)] = false;
}

// A NULL cell reads as 0, which is also the stored value for midnight at the epoch; isNull() tells
// the two apart.
qint64 MemoryTable::dateTimeMsecs(qsizetype row, int col) const
{
    return intValue(row, col);
}

void MemoryTable::setDateTimeMsecs(qsizetype row, int col, qint64 msecs)
{
    Column &c = column(col);
    Q_ASSERT(c.storage == StorageClass::DateTime);
    c.ints[static_cast<size_t>(row)] = msecs;
    c.nulls[static_cast<size_t>(row)] = false;
}

// A NULL check comes first, because intValue() would give 0 and that would turn into a valid epoch
// QDateTime.
QDateTime MemoryTable::dateTimeValue(qsizetype row, int col) const
{
    if (isNull(row, col))
        return {};
    return fromMsecs(intValue(row, col));
}

void MemoryTable::setDateTime(qsizetype row, int col, const QDateTime &value)
{
    if (!value.isValid()) {
        setNull(row, col);
        return;
    }
    setDateTimeMsecs(row, col, toMsecs(value));
}

// NULL cells and columns that are not text both give a null view.
QStringView MemoryTable::textValue(qsizetype row, int col) const
{
    const Column &c = column(col);
    if (c.storage != StorageClass::Text || c.nulls[static_cast<size_t>(row)])
        return {};
    return c.text(row);
}

void MemoryTable::setText(qsizetype row, int col, QStringView value)
{
    Column &c = column(col);
    Q_ASSERT(c.storage == StorageClass::Text);
    // The arena gets the byte count (two per UTF-16 unit), while the column records the length in
    // units.
    c.put(row, value.utf16(), static_cast<size_t>(value.size()) * sizeof(char16_t),
          static_cast<uint32_t>(value.size()));
}

QByteArrayView MemoryTable::bytesValue(qsizetype row, int col) const
{
    const Column &c = column(col);
    if (c.storage != StorageClass::Bytes || c.nulls[static_cast<size_t>(row)])
        return {};
    return c.bytes(row);
}

void MemoryTable::setBytes(qsizetype row, int col, QByteArrayView value)
{
    Column &c = column(col);
    Q_ASSERT(c.storage == StorageClass::Bytes);
    c.put(row, value.data(), static_cast<size_t>(value.size()), static_cast<uint32_t>(value.size()));
}

// Int columns of type Boolean give a bool, and DateTime columns give a QDate or QTime when the
// field type is Date or Time.
QVariant MemoryTable::value(qsizetype row, int col) const
{
    if (isNull(row, col))
        return {};
    const Column &c = column(col);
    switch (c.storage) {
    case StorageClass::Int:
        if (c.type == FieldType::Boolean)
            return QVariant(intValue(row, col) != 0);
        return QVariant(intValue(row, col));
    case StorageClass::Float:
        return QVariant(floatValue(row, col));
    case StorageClass::DateTime: {
        const QDateTime dt = dateTimeValue(row, col);
        if (c.type == FieldType::Date)
            return QVariant(dt.date());
        if (c.type == FieldType::Time)
            return QVariant(dt.time());
        return QVariant(dt);
    }
    case StorageClass::Text:
        return QVariant(c.text(row).toString());
    case StorageClass::Bytes:
        return QVariant(c.bytes(row).toByteArray());
    case StorageClass::None:
        break;
    }
    return {};
}

// On a failed conversion, setValue() returns before calling any setter, so the old value stays.
// Text and Bytes never fail, because any variant converts to a string or byte array.
bool MemoryTable::setValue(qsizetype row, int col, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        setNull(row, col);
        return true;
    }
    const Column &c = column(col);
    bool ok = true;
    switch (c.storage) {
    case StorageClass::Int: {
        // A bool variant is stored as 1 or 0 before any numeric conversion is tried.
        if (value.typeId() == QMetaType::Bool) {
            setInt(row, col, value.toBool() ? 1 : 0);
            return true;
        }
        const qint64 v = value.toLongLong(&ok);
        if (ok)
            setInt(row, col, v);
        return ok;
    }
    case StorageClass::Float: {
        const double v = value.toDouble(&ok);
        if (ok)
            setFloat(row, col, v);
        return ok;
    }
    // A QDate becomes midnight UTC and a QTime becomes that time on 1970-01-01, which are the
    // forms Date and Time columns keep. Other variants go through toDateTime(), and setDateTime()
    // keeps their wall-clock reading.
    case StorageClass::DateTime: {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        else if (value.typeId() == QMetaType::QTime)
            dt = QDateTime(QDate(1970, 1, 1), value.toTime(), Qt::UTC);
        else
            dt = value.toDateTime();
        if (!dt.isValid())
            return false;
        setDateTime(row, col, dt);
        return true;
    }
    case StorageClass::Text:
        setText(row, col, value.toString());
        return true;
    case StorageClass::Bytes:
        setBytes(row, col, value.toByteArray());
        return true;
    case StorageClass::None:
        break;
    }
    return false;
}

QString MemoryTable::displayText(qsizetype row, int col) const
{
    if (isNull(row, col))
        return {};
    const Column &c = column(col);
    switch (c.storage) {
    case StorageClass::Int:
        if (c.type == FieldType::Boolean)
            return intValue(row, col) != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(intValue(row, col));
    case StorageClass::Float:
        return NumberText::fromDouble(floatValue(row, col));
    case StorageClass::DateTime: {
        const QDateTime dt = dateTimeValue(row, col);
        if (c.type == FieldType::Date)
            return dt.date().toString(Qt::ISODate);
        // Milliseconds only where there are some, so whole seconds look as they always did.
        const bool msecs = dt.time().msec() != 0;
        if (c.type == FieldType::Time)
            return dt.time().toString(msecs ? QStringLiteral("HH:mm:ss.zzz")
                                            : QStringLiteral("HH:mm:ss"));
        return dt.toString(msecs ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                 : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case StorageClass::Text:
        return c.text(row).toString();
    case StorageClass::Bytes:
        return QStringLiteral("(%1 bytes)").arg(c.bytes(row).size());
    case StorageClass::None:
        break;
    }
    return {};
}

// Cells with the same storage are copied raw, with no QVariant in between. setInt() still moves
// the auto-increment counter when the target is an AutoInc column.
void MemoryTable::copyValue(qsizetype row, int col, const MemoryTable &src, qsizetype srcRow,
                            int srcCol)
{
    const Column &s = src.column(srcCol);
    Column &d = column(col);
    if (s.nulls[static_cast<size_t>(srcRow)]) {
        setNull(row, col);
        return;
    }
    // Cells with different storage go through value() and setValue(). The boolean result is
    // ignored, so a value that cannot be converted leaves the target cell as it was.
    if (s.storage != d.storage) {
        setValue(row, col, src.value(srcRow, srcCol));
        return;
    }
    switch (s.storage) {
    case StorageClass::Int:
    case StorageClass::DateTime:
        setInt(row, col, s.ints[static_cast<size_t>(srcRow)]);
        break;
    case StorageClass::Float:
        setFloat(row, col, s.floats[static_cast<size_t>(srcRow)]);
        break;
    case StorageClass::Text:
        setText(row, col, s.text(srcRow));
        break;
    case StorageClass::Bytes:
        setBytes(row, col, s.bytes(srcRow));
        break;
    case StorageClass::None:
        break;
    }
}

// Builds a full permutation in m_order and leaves the stored values in place. Comparators index
// the column by physical row, and the filter is rebuilt at the end so it follows the new order.
void MemoryTable::sort(int col, bool ascending, const QLocale &locale)
{
    const Column &c = column(col);
    const size_t n = static_cast<size_t>(m_rowCount);

    // NULLs are split off first so the comparators below never see them.
    std::vector<uint32_t> nulls;
    std::vector<uint32_t> rows;
    rows.reserve(n);
    for (size_t r = 0; r < n; ++r)
        (c.nulls[r] ? nulls : rows).push_back(static_cast<uint32_t>(r));

    // A descending sort swaps the comparator's arguments. std::stable_sort then keeps rows that
    // compare equal in physical order in both directions.
    auto sortBy = [&](auto less) {
        if (ascending)
            std::stable_sort(rows.begin(), rows.end(), less);
        else
            std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) { return less(b, a); });
    };

    switch (c.storage) {
    case StorageClass::Int:
        // Boolean columns compare as 0 or 1, so False comes before True. Other Int columns fall
        // through to the plain numeric comparison.
        if (c.type == FieldType::Boolean) {
            // Any non-zero number reads as True (table files may hold one).
            sortBy([&](uint32_t a, uint32_t b) { return (c.ints[a] != 0) < (c.ints[b] != 0); });
            break;
        }
        [[fallthrough]];
    case StorageClass::DateTime:
        sortBy([&](uint32_t a, uint32_t b) { return c.ints[a] < c.ints[b]; });
        break;
    case StorageClass::Float:
        // NaN (record streams may hold one) after every number: `<` alone is no ordering then.
        sortBy([&](uint32_t a, uint32_t b) {
            // When both values are NaN the comparator returns false, so NaNs count as equal and
            // the stable sort keeps them in physical order.
            const double x = c.floats[a];
            const double y = c.floats[b];
            if (std::isnan(x) || std::isnan(y))
                return !std::isnan(x) && std::isnan(y);
            return x < y;
        });
        break;
    case StorageClass::Text: {
        // Every text is passed to add() before weigh() runs. weightKey() then reads weights from
        // the collation during the multikey sort.
        TextCollation collation(locale);
        std::vector<KeyedRow> items(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            items[i].row = rows[i];
            collation.add(c.text(rows[i]));
        }
        collation.weigh();
        sortTextRows(items, 0, items.size(), 0, ascending, collation,
                     [&](uint32_t r) { return c.text(r); });
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = items[i].row;
        break;
    }
    case StorageClass::Bytes:
        // Binary values order by size: their bytes mean nothing to a reader.
        sortBy([&](uint32_t a, uint32_t b) { return c.bytes(a).size() < c.bytes(b).size(); });
        break;
    case StorageClass::None:
        break;
    }

    // The NULL rows held back earlier are placed around the sorted rows: before them when
    // ascending, after them when descending.
    m_order.clear();
    m_order.reserve(n);
    if (ascending)
        m_order.insert(m_order.end(), nulls.begin(), nulls.end());
    m_order.insert(m_order.end(), rows.begin(), rows.end());
    if (!ascending)
        m_order.insert(m_order.end(), nulls.begin(), nulls.end());
    m_sortField = col;
    m_sortAscending = ascending;
    rebuildShown();
}

void MemoryTable::clearOrder()
{
    m_order.clear();
    m_sortField = -1;
    m_sortAscending = true;
    rebuildShown();
}

// With a filter, a row the filter hides gives -1. Otherwise the search goes through m_order, and
// physical order gives the row itself.
qsizetype MemoryTable::positionOf(qsizetype row) const
{
    if (m_filtered) {
        const auto it = std::find(m_shown.begin(), m_shown.end(), static_cast<uint32_t>(row));
        return it == m_shown.end() ? -1 : static_cast<qsizetype>(it - m_shown.begin());
    }
    if (m_order.empty())
        return row;
    const auto it = std::find(m_order.begin(), m_order.end(), static_cast<uint32_t>(row));
    return it == m_order.end() ? -1 : static_cast<qsizetype>(it - m_order.begin());
}

size_t MemoryTable::memoryUsage() const
{
    // std::vector<bool> capacities are counted as bits and divided by 8, and the arena counts the
    // capacity of every chunk, used or not.
    size_t total =
        (m_order.capacity() + m_shown.capacity()) * sizeof(uint32_t) + m_passes.capacity() / 8;
    for (const auto &c : m_columns) {
        total += c->nulls.capacity() / 8;
        total += c->ints.capacity() * sizeof(qint64);
        total += c->floats.capacity() * sizeof(double);
        total += c->refs.capacity() * sizeof(uint64_t);
        total += c->lengths.capacity() * sizeof(uint32_t);
        total += c->arena.capacity();
    }
    return total;
}

} // namespace rowcrate

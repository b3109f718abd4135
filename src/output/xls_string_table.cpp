/*
 * Keeps a pool of already-encoded strings, each stored once, and streams it out as SST, CONTINUE
 * and EXTSST records. add() encodes each text into scratch_, looks it up by the hash of those
 * bytes, and either returns the stored index or appends the bytes to data_. writeRecords() walks
 * data_ in order through RecordCutter, which fills one record at a time, sets its length and
 * passes it to the callback. recordsSize() runs that same walk with a counting callback, so the
 * reported size and the written bytes always agree.
 */
#include "output/xls_string_table.h"

#include <QChar>
#include <QHashFunctions>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace rowcrate
{

namespace
{

constexpr quint16 RecordSst = 0x00FC;
constexpr quint16 RecordContinue = 0x003C;
constexpr quint16 RecordExtSst = 0x00FF;
constexpr int RecordHeader = 4;
constexpr int StringHeader = 3; // character count (2) and flags (1)
constexpr quint32 MaxBuckets = 128;

void appendU16(QByteArray &bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void appendU32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// Builds records one after the other and hands each one out once it is complete.
class RecordCutter
{
  public:
    // out is held by reference, so the callback must outlive the cutter; streamPos is the absolute
    // position of the first record's header.
    RecordCutter(quint64 streamPos, const std::function<bool(QByteArrayView)> &out)
        : out_(out), recordPos_(streamPos)
    {
        record_.reserve(RecordHeader + XlsStringTable::MaxRecordData);
    }

    // Drops the previous record's bytes and writes the type; the length field stays unset until
    // end().
    void begin(quint16 type)
    {
        record_.resize(RecordHeader);
        qToLittleEndian(type, record_.data());
    }
    bool end()
    {
        // The length counts only the data after the 4-byte header.
        qToLittleEndian(quint16(record_.size() - RecordHeader), record_.data() + 2);
        recordPos_ += quint64(record_.size());
        return out_(record_);
    }
    // Data bytes still free, at most 8224 once begin() has run.
    qsizetype space() const
    {
        return RecordHeader + XlsStringTable::MaxRecordData - record_.size();
    }
    qsizetype offsetInRecord() const { return record_.size(); }
    // Absolute position of the next byte to be appended.
    quint64 streamPos() const { return recordPos_ + quint64(record_.size()); }
    QByteArray &bytes() { return record_; }

  private:
    const std::function<bool(QByteArrayView)> &out_;
    QByteArray record_;
    quint64 recordPos_;
};

} // namespace

quint32 XlsStringTable::add(QStringView text)
{
    const qsizetype length = text.size();
    const bool wide =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    // For example, "abc" takes 3 + 3 = 6 bytes, while "a€" is wide (U+20AC) and takes 3 + 4 = 7.
    scratch_.resize(StringHeader + length * (wide ? 2 : 1));
    char *out = scratch_.data();
    qToLittleEndian(quint16(length), out);
    out[2] = wide ? 1 : 0;
    if (wide) {
        qToLittleEndian<quint16>(text.utf16(), length, out + StringHeader);
    } else {
        for (qsizetype i = 0; i < length; ++i)
            out[StringHeader + i] = char(text[i].unicode());
    }

    // Every call counts as a reference, including one that finds an existing string.
    ++references_;
    const size_t hash = qHash(QByteArrayView(scratch_), 0);
    const auto found = byHash_.constFind(hash);
    if (found != byHash_.cend()) {
        const Entry &entry = *found;
        if (entry.offset + scratch_.size() <= data_.size() &&
            std::memcmp(data_.constData() + entry.offset, scratch_.constData(),
                        size_t(scratch_.size())) == 0)
            return entry.index;
    }
    // A hash collision only costs a duplicate entry, which the format allows.
    const Entry entry{count_++, data_.size()};
    data_ += scratch_;
    // Only the first entry for a hash is kept, so each later add of a colliding text appends
    // another copy.
    if (found == byHash_.cend())
        byHash_.insert(hash, entry);
    return entry.index;
}

quint64 XlsStringTable::recordsSize() const
{
    quint64 size = 0;
    writeRecords(0, [&size](QByteArrayView record) {
        size += quint64(record.size());
        return true;
    });
    return size;
}

bool XlsStringTable::writeRecords(quint64 streamPos,
                                  const std::function<bool(QByteArrayView)> &out) const
{
    // Strings per EXTSST bucket: at least 8, and large enough that at most 128 buckets arise; for
    // example, 3000 strings give (3000 + 127) / 128 = 24.
    const quint32 perBucket = std::max<quint32>(8, (count_ + MaxBuckets - 1) / MaxBuckets);
    std::vector<std::pair<quint32, quint16>> buckets; // stream position, offset in its record
    RecordCutter cutter(streamPos, out);
    cutter.begin(RecordSst);
    appendU32(cutter.bytes(), references_);
    appendU32(cutter.bytes(), count_);

    const char *data = data_.constData();
    quint32 index = 0;
    for (qsizetype pos = 0; pos < data_.size(); ++index) {
        const quint16 length = qFromLittleEndian<quint16>(data + pos);
        const char flags = data[pos + 2];
        const bool wide = flags & 1;
        const qsizetype bytes = qsizetype(length) * (wide ? 2 : 1);
        const char *chars = data + pos + StringHeader;

        // The header stays with the first character (a whole surrogate pair when wide).
        const qsizetype needed = StringHeader + (length == 0 ? 0 : wide ? 4 : 1);
        if (cutter.space() < needed) {
            if (!cutter.end())
                return false;
            cutter.begin(RecordContinue);
        }
        // Taken after any record change, so the position and the offset (which counts from the
        // record's start, its header included) point at this string's header.
        if (index % perBucket == 0)
            buckets.emplace_back(quint32(cutter.streamPos()), quint16(cutter.offsetInRecord()));
        cutter.bytes().append(data + pos, StringHeader);

        for (qsizetype done = 0;;) {
            qsizetype take = std::min(bytes - done, cutter.space());
            if (wide) {
                // Wide data is cut at an even byte count and backs off 2 bytes when the last unit
                // kept is a high surrogate.
                take &= ~qsizetype(1);
                if (take < bytes - done &&
                    QChar::isHighSurrogate(qFromLittleEndian<quint16>(chars + done + take - 2)))
                    take -= 2;
            }
            cutter.bytes().append(chars + done, take);
            done += take;
            if (done == bytes)
                break;
            if (!cutter.end())
                return false;
            cutter.begin(RecordContinue);
            // Each record that continues a string begins with its encoding flag, 1 for wide.
            cutter.bytes().append(char(wide ? 1 : 0));
        }
        pos += StringHeader + bytes;
    }
    // Closes the last SST or CONTINUE record before EXTSST begins.
    if (!cutter.end())
        return false;

    cutter.begin(RecordExtSst);
    appendU16(cutter.bytes(), quint16(perBucket));
    for (const auto &[position, offset] : buckets) {
        appendU32(cutter.bytes(), position);
        appendU16(cutter.bytes(), offset);
        // Each bucket entry ends with a zero word after its position and offset.
        appendU16(cutter.bytes(), 0);
    }
    return cutter.end();
}

} // namespace rowcrate

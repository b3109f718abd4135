/*
 * Reads the end record, then walks each central directory entry, following its offset to the local
 * header and checking an optional data descriptor. Every field is read little-endian, and a range
 * check comes before every read.
 */
#include "support/zip_layout.h"

#include <QtEndian>

namespace rowcrate::test
{

namespace
{

// Holds a reference to the bytes, so a Cursor must not outlive the array it reads.
class Cursor
{
  public:
    explicit Cursor(const QByteArray &bytes) : m_bytes(bytes) {}

    // Both offset and count must be non-negative and end inside the array.
    bool has(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && offset + count <= m_bytes.size();
    }
    // There is no bounds check here: callers must call has() first.
    quint16 u16(qint64 offset) const
    {
        return qFromLittleEndian<quint16>(m_bytes.constData() + offset);
    }
    quint32 u32(qint64 offset) const
    {
        return qFromLittleEndian<quint32>(m_bytes.constData() + offset);
    }
    QByteArray slice(qint64 offset, qint64 count) const { return m_bytes.mid(offset, count); }

  private:
    const QByteArray &m_bytes;
};

constexpr quint32 EndSignature = 0x06054b50;
constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 LocalSignature = 0x04034b50;
constexpr quint32 DescriptorSignature = 0x08074b50;

bool readLocal(const Cursor &in, ZipLayout::Entry &e)
{
    const qint64 at = e.localOffset;
    if (!in.has(at, 30) || in.u32(at) != LocalSignature)
        return false;
    e.localVersionNeeded = in.u16(at + 4);
    e.localFlags = in.u16(at + 6);
    e.localMethod = in.u16(at + 8);
    e.localDosTime = in.u16(at + 10);
    // The data begins after the fixed 30 bytes plus the local name and extra lengths, which can
    // differ from the central ones.
    e.dataOffset = at + 30 + in.u16(at + 26) + in.u16(at + 28);
    const qint64 after = e.dataOffset + e.compressedSize;
    if (!in.has(e.dataOffset, e.compressedSize))
        return false;
    // A descriptor is recorded only when its signature is present. Otherwise the has... fields
    // stay false and zero.
    if (in.has(after, 16) && in.u32(after) == DescriptorSignature) {
        e.hasDescriptor = true;
        e.descriptorCrc = in.u32(after + 4);
        e.descriptorCompressedSize = in.u32(after + 8);
        e.descriptorSize = in.u32(after + 12);
    }
    return true;
}

} // namespace

std::optional<ZipLayout> ZipLayout::parse(const QByteArray &bytes)
{
    const Cursor in(bytes);
    // The bytes 50 4b 05 06 are EndSignature in little-endian order. The search runs backwards
    // from the end of the file.
    const qint64 end = bytes.lastIndexOf(QByteArray::fromHex("504b0506"));
    if (end < 0 || !in.has(end, 22) || in.u32(end) != EndSignature)
        return std::nullopt;
    ZipLayout layout;
    layout.commentLength = in.u16(end + 20);
    // Each field is read at its fixed offset in the end record: total entry count, central
    // directory offset and comment length.
    const int count = in.u16(end + 10);
    qint64 at = in.u32(end + 16);
    for (int i = 0; i < count; ++i) {
        if (!in.has(at, 46) || in.u32(at) != CentralSignature)
            return std::nullopt;
        Entry e;
        e.versionMadeBy = in.u16(at + 4);
        e.versionNeeded = in.u16(at + 6);
        e.flags = in.u16(at + 8);
        e.method = in.u16(at + 10);
        e.dosTime = in.u16(at + 12);
        e.dosDate = in.u16(at + 14);
        e.crc = in.u32(at + 16);
        e.compressedSize = in.u32(at + 20);
        e.size = in.u32(at + 24);
        const int nameLength = in.u16(at + 28);
        const int extraLength = in.u16(at + 30);
        const int commentLength = in.u16(at + 32);
        e.localOffset = in.u32(at + 42);
        if (!in.has(at + 46, nameLength))
            return std::nullopt;
        e.name = in.slice(at + 46, nameLength);
        if (!readLocal(in, e))
            return std::nullopt;
        layout.entries.append(e);
        // The next central entry follows this one's name, extra field and comment.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return layout;
}

} // namespace rowcrate::test

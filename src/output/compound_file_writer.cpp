/*
 * Lays out and writes a version 3 compound file around a single stream whose size is fixed in
 * advance. begin() computes the sector layout with layoutFor() and writes the 512-byte header.
 * write() passes the stream bytes straight to the device. finish() zero-pads the stream sectors
 * and appends the FAT, any DIFAT sectors and the one directory sector. Sector numbers count from
 * the sector after the header and the stream starts at sector 0, so its chain is simply 0, 1, 2,
 * ... and every table can be generated from the three counts alone.
 */
#include "output/compound_file_writer.h"

#include <QtEndian>

#include <algorithm>

namespace rowcrate
{

namespace
{

// Special FAT values: free, end of a chain, and marks for sectors that hold the FAT or the DIFAT.
// NoStream fills unused sibling and child links in directory entries.
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
// Each FAT or DIFAT sector holds 128 four-byte sector numbers, and the header itself lists the
// first 109 FAT sectors.
constexpr quint32 EntriesPerSector = CompoundFileWriter::SectorSize / 4;
constexpr quint32 HeaderDifatEntries = 109;
constexpr int DirectoryEntrySize = 128;

// Rounds up, so 4097 bytes in 512-byte sectors give 9 sectors.
quint32 ceilDiv(quint64 a, quint64 b)
{
    return quint32((a + b - 1) / b);
}

void putU16(QByteArray &bytes, int offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

void putU32(QByteArray &bytes, int offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// One 128-byte directory entry; an empty name gives an unused entry.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start,
                          quint64 size)
{
    // The name is stored as UTF-16 little-endian at offset 0, its byte length at 64, the type at
    // 66, the colour at 67, the sibling and child links at 68 to 79, the start sector at 116 and
    // the size at 120.
    QByteArray entry(DirectoryEntrySize, '\0');
    if (!name.isEmpty()) {
        for (int i = 0; i < name.size(); ++i)
            putU16(entry, 2 * i, name[i].unicode());
        putU16(entry, 64, quint16(2 * (name.size() + 1))); // bytes, terminator included
        entry[66] = char(type);
        entry[67] = 1; // black: a lone node is a valid red-black tree
    }
    putU32(entry, 68, NoStream); // left sibling
    putU32(entry, 72, NoStream); // right sibling
    putU32(entry, 76, child);
    if (!name.isEmpty()) {
        putU32(entry, 116, start);
        putU32(entry, 120, quint32(size));
        putU32(entry, 124, quint32(size >> 32));
    }
    return entry;
}

} // namespace

// The name is cut to 31 UTF-16 units so that it and its terminator fit the 64-byte name field of a
// directory entry.
CompoundFileWriter::CompoundFileWriter(QIODevice &out, const QString &streamName)
    : out_(out), name_(streamName.left(31))
{
}

CompoundFileWriter::Layout CompoundFileWriter::layoutFor(quint64 streamSize)
{
    Layout layout;
    // Sectors of the padded stream: 100 bytes count as 4096 and give 8 sectors, while 5000 bytes
    // give 10.
    layout.streamSectors = ceilDiv(std::max(streamSize, MinStreamSize), SectorSize);
    // The FAT must also map its own sectors and the DIFAT ones, so grow it until it fits.
    quint32 fat = ceilDiv(quint64(layout.streamSectors) + 1, EntriesPerSector);
    for (;;) {
        // Beyond the 109 header slots, each DIFAT sector lists 127 FAT sectors, because its last
        // entry links to the next DIFAT sector.
        const quint32 difat =
            fat > HeaderDifatEntries ? ceilDiv(fat - HeaderDifatEntries, EntriesPerSector - 1) : 0;
        const quint32 needed =
            ceilDiv(quint64(layout.streamSectors) + fat + difat + 1, EntriesPerSector);
        // Example: 4096 bytes give 8 stream sectors and a first guess of 1 FAT sector. Then needed
        // = ceil(10 / 128) = 1, so the layout is 8 + 1 + 0 + 1 = 10 sectors.
        if (needed <= fat) {
            layout.fatSectors = fat;
            layout.difatSectors = difat;
            return layout;
        }
        fat = needed;
    }
}

bool CompoundFileWriter::fail(const QString &message)
{
    error_ = message;
    return false;
}

bool CompoundFileWriter::put(const QByteArray &bytes)
{
    // A short write counts as a failure, reported with the device's own error text.
    if (out_.write(bytes) != bytes.size())
        return fail(out_.errorString());
    return true;
}

bool CompoundFileWriter::begin(quint64 streamSize)
{
    // A second begin() would write a second header into the same output.
    if (begun_)
        return fail(QStringLiteral("The compound file has been started already"));
    if (streamSize > MaxStreamSize)
        return fail(QStringLiteral("The stream of %1 bytes is too large for a compound file")
                        .arg(streamSize));
    begun_ = true;
    declaredSize_ = streamSize;
    // Streams below MinStreamSize are recorded as 4096 bytes so that readers take them from
    // regular sectors. finish() writes the zeros that make up the difference.
    paddedSize_ = std::max(streamSize, MinStreamSize);
    layout_ = layoutFor(streamSize);
    return put(header());
}

bool CompoundFileWriter::write(const char *data, qint64 size)
{
    if (!begun_)
        return fail(QStringLiteral("The compound file has not been started"));
    // Checked before writing, so the device never receives more bytes than the layout reserved.
    if (written_ + quint64(size) > declaredSize_)
        return fail(QStringLiteral("More stream data than announced"));
    if (out_.write(data, size) != size)
        return fail(out_.errorString());
    written_ += quint64(size);
    return true;
}

bool CompoundFileWriter::finish()
{
    if (!begun_)
        return fail(QStringLiteral("The compound file has not been started"));
    if (written_ != declaredSize_)
        return fail(QStringLiteral("The stream has %1 bytes instead of the announced %2")
                        .arg(written_)
                        .arg(declaredSize_));
    // Pads from the last byte written to the end of the last stream sector. With 5000 announced
    // bytes in 10 sectors, 120 zeros follow; with 100 bytes, 3996 zeros reach 4096.
    const quint64 streamBytes = quint64(layout_.streamSectors) * SectorSize;
    // The FAT, DIFAT and directory must follow the stream in this order, because the header and
    // the FAT already name them by these sector numbers.
    return put(QByteArray(qsizetype(streamBytes - written_), '\0')) && put(fatSectors()) &&
           put(difatSectors()) && put(directorySector());
}

QByteArray CompoundFileWriter::header() const
{
    // The header fills the first 512 bytes and has no sector number of its own.
    QByteArray h(SectorSize, '\0');
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    std::copy(signature, signature + 8, h.data());
    putU16(h, 0x18, 0x003E); // minor version
    putU16(h, 0x1A, 0x0003); // major version 3
    putU16(h, 0x1C, 0xFFFE); // little-endian
    putU16(h, 0x1E, 9);      // 2^9 = 512-byte sectors
    putU16(h, 0x20, 6);      // 64-byte mini sectors
    putU32(h, 0x2C, layout_.fatSectors);
    putU32(h, 0x30, layout_.totalSectors() - 1); // the directory is the last sector
    putU32(h, 0x38, quint32(MinStreamSize));     // mini stream cutoff
    putU32(h, 0x3C, EndOfChain);                 // no mini FAT
    // The FAT sectors follow directly after the stream sectors, and the DIFAT sectors follow
    // those.
    const quint32 firstFat = layout_.streamSectors;
    const quint32 firstDifat = firstFat + layout_.fatSectors;
    // Without DIFAT sectors, the chain start is EndOfChain and the count is zero.
    putU32(h, 0x44, layout_.difatSectors ? firstDifat : EndOfChain);
    putU32(h, 0x48, layout_.difatSectors);
    // The 109 header slots list the first FAT sectors; unused slots hold FreeSect.
    for (quint32 i = 0; i < HeaderDifatEntries; ++i)
        putU32(h, 0x4C + 4 * i, i < layout_.fatSectors ? firstFat + i : FreeSect);
    return h;
}

QByteArray CompoundFileWriter::fatSectors() const
{
    // The table covers every slot of every FAT sector, so slots past the last real sector stay
    // free.
    const quint32 entries = layout_.fatSectors * EntriesPerSector;
    QByteArray fat(qsizetype(entries) * 4, '\0');
    const quint32 firstFat = layout_.streamSectors;
    const quint32 firstDifat = firstFat + layout_.fatSectors;
    const quint32 directory = firstDifat + layout_.difatSectors;
    // For the 8 + 1 + 0 layout: entries 0 to 6 point to 1 to 7, entry 7 ends the stream chain,
    // entry 8 is FatSect, entry 9 ends the one-sector directory chain, and entries 10 to 127 are
    // free.
    for (quint32 i = 0; i < entries; ++i) {
        quint32 value = FreeSect;
        if (i + 1 < firstFat)
            value = i + 1;
        else if (i + 1 == firstFat || i == directory)
            value = EndOfChain;
        else if (i < firstDifat && i >= firstFat)
            value = FatSect;
        else if (i < directory && i >= firstDifat)
            value = DifSect;
        putU32(fat, int(4 * i), value);
    }
    return fat;
}

QByteArray CompoundFileWriter::difatSectors() const
{
    QByteArray difat(qsizetype(layout_.difatSectors) * SectorSize, '\0');
    const quint32 firstFat = layout_.streamSectors;
    const quint32 firstDifat = firstFat + layout_.fatSectors;
    // The header already lists FAT sectors 0 to 108, so the first DIFAT sector starts at FAT
    // sector 109.
    quint32 fat = HeaderDifatEntries; // FAT sectors listed so far
    for (quint32 s = 0; s < layout_.difatSectors; ++s) {
        const int base = int(s * SectorSize);
        for (quint32 i = 0; i < EntriesPerSector - 1; ++i, ++fat)
            putU32(difat, base + int(4 * i), fat < layout_.fatSectors ? firstFat + fat : FreeSect);
        const bool last = s + 1 == layout_.difatSectors;
        // The last four bytes chain the DIFAT sectors, which lie next to each other.
        putU32(difat, base + SectorSize - 4, last ? EndOfChain : firstDifat + s + 1);
    }
    return difat;
}

QByteArray CompoundFileWriter::directorySector() const
{
    QByteArray sector;
    sector.reserve(SectorSize);
    // The root entry (type 5) has entry 1 as its only child and no mini stream, hence EndOfChain
    // and size zero.
    sector += directoryEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    // The stream entry (type 2) starts at sector 0 and records the padded size.
    sector += directoryEntry(name_, 2, NoStream, 0, paddedSize_);
    // Two unused entries fill out the 512-byte sector, which holds four entries of 128 bytes each.
    sector += directoryEntry({}, 0, NoStream, 0, 0);
    sector += directoryEntry({}, 0, NoStream, 0, 0);
    return sector;
}

} // namespace rowcrate

/*
 * Reads a ZIP archive's central directory from its raw bytes and checks it before any entry is
 * trusted. read() has findEnd() locate the end record, following a ZIP64 locator when one precedes
 * it, and bounds the directory inside the file. It then walks the directory entry by entry:
 * readCentral() fills each Entry, using applyZip64() for 64-bit values, and checkLocal() compares
 * it with its local header and sets dataEnd. refuseOverlaps() finally compares all entries by
 * offset. Any failure clears the output vector and returns a Damaged ZipResult whose message names
 * the problem.
 */
#include "packages/zip_directory.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <optional>

namespace rowcrate
{

namespace
{

// Record signatures and the sizes of the fixed parts of each record, before any variable name,
// extra or comment bytes.
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr qint64 kEndSize = 22;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kZip64EndSize = 56;
constexpr qint64 kCentralSize = 46;
constexpr qint64 kLocalSize = 30;
constexpr quint16 kZip64ExtraId = 0x0001;
// A 32-bit size or offset equal to this marker means the real value sits in the ZIP64 extra block.
constexpr quint32 kMarker32 = 0xFFFFFFFF;
constexpr quint16 kEncryptedFlag = 0x0001;
constexpr quint16 kDescriptorFlag = 0x0008;

// Little-endian readers with no bounds check: each caller must make sure that at plus the width
// lies inside bytes.
quint16 u16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint64 u64(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint64>(bytes.constData() + at);
}

ZipResult damaged(const QString &text)
{
    return ZipResult::failure(ZipError::Damaged, text);
}

QString entryName(const QByteArray &name)
{
    return QString::fromUtf8(name);
}

/// Exactly `size` bytes at `offset`, or nothing.
std::optional<QByteArray> readAt(QIODevice &file, quint64 offset, qint64 size)
{
    // Offsets beyond the qint64 range are refused before the conversion, so a huge ZIP64 offset
    // cannot turn negative for seek().
    if (offset > quint64(std::numeric_limits<qint64>::max()) || !file.seek(qint64(offset)))
        return std::nullopt;
    QByteArray bytes = file.read(size);
    // A short read yields nothing rather than partial bytes, so callers may index the full size.
    if (bytes.size() != size)
        return std::nullopt;
    return bytes;
}

/// The ZIP64 values of an extra-field block: those of `fields` marked as too large for their
/// 32-bit slot are replaced, in the order the format lists them. False when one is missing.
bool applyZip64(const QByteArray &extra, const std::vector<quint64 *> &fields)
{
    // Only marked fields take a value, in the order passed; e.g. if only compressedSize is marked
    // among size, compressedSize and localOffset, it takes the block's first 8 bytes.
    std::vector<quint64 *> wanted;
    for (quint64 *field : fields) {
        if (*field == kMarker32)
            wanted.push_back(field);
    }
    if (wanted.empty())
        return true;
    qsizetype at = 0;
    // Walks the id/size records; a record overrunning the block, or a ZIP64 block too short for
    // the wanted values, fails. Only the first ZIP64 block is used.
    while (at + 4 <= extra.size()) {
        const quint16 id = u16(extra, at);
        const quint16 size = u16(extra, at + 2);
        if (at + 4 + size > extra.size())
            return false;
        if (id == kZip64ExtraId) {
            if (qsizetype(wanted.size()) * 8 > size)
                return false;
            for (size_t i = 0; i < wanted.size(); ++i)
                *wanted[i] = u64(extra, at + 4 + qsizetype(i) * 8);
            return true;
        }
        at += 4 + size;
    }
    // Some field is marked but no ZIP64 block exists.
    return false;
}

// Location and claimed entry count of the directory, taken from the ZIP64 record when one is
// found.
struct EndRecord {
    quint64 entryCount = 0;
    quint64 directorySize = 0;
    quint64 directoryOffset = 0;
    quint64 directoryLimit = 0; ///< where the directory must end: the first end record
};

/// The end-of-directory record nearest the end of the file whose comment fits, followed to
/// its ZIP64 form when a locator precedes it.
std::optional<EndRecord> findEnd(QIODevice &file)
{
    const qint64 fileSize = file.size();
    if (fileSize < kEndSize)
        return std::nullopt;
    // The comment length is 16-bit, so the end record starts within the last 22 + 65535 bytes;
    // e.g. a 100-byte file is read whole and the scan starts at offset 78.
    const qint64 tailSize = std::min<qint64>(fileSize, kEndSize + 0xFFFF);
    const auto tail = readAt(file, quint64(fileSize - tailSize), tailSize);
    if (!tail)
        return std::nullopt;
    // Scanning backwards takes the candidate nearest the end first; a signature whose stated
    // comment would run past the file is skipped.
    for (qint64 at = tailSize - kEndSize; at >= 0; --at) {
        if (u32(*tail, at) != kEndSignature || at + kEndSize + u16(*tail, at + 20) > tailSize)
            continue;
        EndRecord end;
        const qint64 endOffset = fileSize - tailSize + at;
        end.entryCount = u16(*tail, at + 10);
        end.directorySize = u32(*tail, at + 12);
        end.directoryOffset = u32(*tail, at + 16);
        end.directoryLimit = quint64(endOffset);
        // A locator must fill the 20 bytes just before the end record; without room or its
        // signature, the 32-bit values stand.
        if (endOffset < kZip64LocatorSize)
            return end;
        const auto locator =
            readAt(file, quint64(endOffset - kZip64LocatorSize), kZip64LocatorSize);
        if (!locator || u32(*locator, 0) != kZip64LocatorSignature)
            return end;
        const quint64 recordOffset = u64(*locator, 8);
        const auto record = readAt(file, recordOffset, kZip64EndSize);
        // Once a locator is found, a missing, mis-signed or misplaced ZIP64 record fails the whole
        // search rather than falling back; the record must end before the locator.
        if (!record || u32(*record, 0) != kZip64EndSignature ||
            recordOffset + kZip64EndSize > quint64(endOffset - kZip64LocatorSize))
            return std::nullopt;
        end.entryCount = u64(*record, 32);
        end.directorySize = u64(*record, 40);
        end.directoryOffset = u64(*record, 48);
        end.directoryLimit = recordOffset;
        return end;
    }
    return std::nullopt;
}

/// Reads one directory entry at `at` of `directory`; advances `at`.
ZipResult readCentral(const QByteArray &directory, qsizetype &at, ZipDirectory::Entry &entry)
{
    // The fixed part and then the name, extra and comment are bounds-checked before any field is
    // read.
    if (at + kCentralSize > directory.size() || u32(directory, at) != kCentralSignature)
        return damaged(QStringLiteral("Its directory is damaged."));
    const quint16 nameLength = u16(directory, at + 28);
    const quint16 extraLength = u16(directory, at + 30);
    const quint16 commentLength = u16(directory, at + 32);
    const qsizetype end = at + kCentralSize + nameLength + extraLength + commentLength;
    if (end > directory.size())
        return damaged(QStringLiteral("Its directory is damaged."));
    entry.flags = u16(directory, at + 8);
    entry.method = u16(directory, at + 10);
    entry.crc = u32(directory, at + 16);
    entry.compressedSize = u32(directory, at + 20);
    entry.size = u32(directory, at + 24);
    entry.localOffset = u32(directory, at + 42);
    entry.name = directory.mid(at + kCentralSize, nameLength);
    const QByteArray extra = directory.mid(at + kCentralSize + nameLength, extraLength);
    // Order matters: the ZIP64 block lists the uncompressed size, the compressed size, then the
    // local header offset.
    if (!applyZip64(extra, {&entry.size, &entry.compressedSize, &entry.localOffset}))
        return damaged(QStringLiteral("The directory entry \"%1\" lacks its 64-bit sizes.")
                           .arg(entryName(entry.name)));
    at = end;
    return ZipResult::success();
}

/// A value of the local header agrees with the directory's; with a data descriptor following,
/// writers that stream may leave zeros (or the ZIP64 marker) in its place.
bool agrees(quint64 local, quint64 central, bool descriptor)
{
    return local == central || (descriptor && (local == 0 || local == kMarker32));
}

/// Checks the entry's local header against its directory entry and sets its data's end.
ZipResult checkLocal(QIODevice &file, quint64 directoryOffset, ZipDirectory::Entry &entry)
{
    const QString name = entryName(entry.name);
    // Local headers must lie before the directory.
    if (entry.localOffset >= directoryOffset)
        return damaged(
            QStringLiteral("The entry \"%1\" does not lie before the directory.").arg(name));
    const auto header = readAt(file, entry.localOffset, kLocalSize);
    if (!header || u32(*header, 0) != kLocalSignature)
        return damaged(QStringLiteral("The entry \"%1\" has no local header where its directory "
                                      "entry points.")
                           .arg(name));
    const quint16 nameLength = u16(*header, 26);
    const quint16 extraLength = u16(*header, 28);
    const auto rest = readAt(file, entry.localOffset + kLocalSize, nameLength + extraLength);
    if (!rest)
        return damaged(
            QStringLiteral("The local header of the entry \"%1\" is cut off.").arg(name));
    // The stored name bytes are compared, not decoded text.
    if (rest->left(nameLength) != entry.name)
        return damaged(QStringLiteral("The entry \"%1\" is called \"%2\" in its local header.")
                           .arg(name, entryName(rest->left(nameLength))));
    const quint16 flags = u16(*header, 6);
    if (u16(*header, 8) != entry.method ||
        (flags & kEncryptedFlag) != (entry.flags & kEncryptedFlag))
        return damaged(QStringLiteral("The local header of the entry \"%1\" names another method "
                                      "or encryption than the directory.")
                           .arg(name));
    // The local header keeps the compressed size at 18 and the uncompressed at 22; the applyZip64
    // call below passes them in ZIP64 order, uncompressed first.
    quint64 localSize = u32(*header, 22);
    quint64 localCompressed = u32(*header, 18);
    const QByteArray extra = rest->mid(nameLength);
    // A missing ZIP64 block leaves the marker, which only a data descriptor excuses.
    applyZip64(extra, {&localSize, &localCompressed});
    const bool descriptor = (flags & kDescriptorFlag) != 0;
    // Without a data descriptor, CRC and both sizes must equal the directory's exactly.
    if (!agrees(u32(*header, 14), entry.crc, descriptor) ||
        !agrees(localCompressed, entry.compressedSize, descriptor) ||
        !agrees(localSize, entry.size, descriptor))
        return damaged(QStringLiteral("The local header of the entry \"%1\" gives other sizes or "
                                      "another CRC than the directory.")
                           .arg(name));
    const quint64 dataStart = entry.localOffset + kLocalSize + nameLength + extraLength;
    // Two tests, so no sum can overflow: with directoryOffset 1000 and compressedSize 300,
    // dataStart may be at most 700.
    if (entry.compressedSize > directoryOffset ||
        dataStart > directoryOffset - entry.compressedSize)
        return damaged(
            QStringLiteral("The data of the entry \"%1\" runs into the directory.").arg(name));
    entry.dataEnd = dataStart + entry.compressedSize;
    return ZipResult::success();
}

// Sorted by header offset, checking neighbours suffices: data reaching past a later header also
// reaches past the next one. Two entries at one offset always fail, since dataEnd lies at least 30
// bytes past the header.
ZipResult refuseOverlaps(const std::vector<ZipDirectory::Entry> &entries)
{
    std::vector<const ZipDirectory::Entry *> byOffset;
    byOffset.reserve(entries.size());
    for (const ZipDirectory::Entry &e : entries)
        byOffset.push_back(&e);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const auto *a, const auto *b) { return a->localOffset < b->localOffset; });
    for (size_t i = 1; i < byOffset.size(); ++i) {
        if (byOffset[i - 1]->dataEnd > byOffset[i]->localOffset)
            return damaged(
                QStringLiteral("The entries \"%1\" and \"%2\" share their data, which "
                               "makes an archive unpack to far more than its size.")
                    .arg(entryName(byOffset[i - 1]->name), entryName(byOffset[i]->name)));
    }
    return ZipResult::success();
}

} // namespace

ZipResult ZipDirectory::read(QIODevice &file, std::vector<Entry> &entries)
{
    // Cleared on every failure, so callers never see a partial list.
    entries.clear();
    const std::optional<EndRecord> end = findEnd(file);
    if (!end)
        return damaged(QStringLiteral("The end of its directory cannot be found."));
    // Each directory entry takes at least kCentralSize bytes, so the count is capped by the
    // directory size before resize(); e.g. a 460-byte directory allows at most 10 entries.
    if (end->directoryOffset > end->directoryLimit ||
        end->directorySize > end->directoryLimit - end->directoryOffset ||
        end->entryCount > end->directorySize / kCentralSize)
        return damaged(QStringLiteral("Its directory does not lie inside the file."));
    const auto directory = readAt(file, end->directoryOffset, qint64(end->directorySize));
    if (!directory)
        return damaged(QStringLiteral("Its directory cannot be read."));

    entries.resize(size_t(end->entryCount));
    qsizetype at = 0;
    // Each entry is read and then checked against its local header before the next is read.
    for (Entry &entry : entries) {
        ZipResult result = readCentral(*directory, at, entry);
        if (result.ok())
            result = checkLocal(file, end->directoryOffset, entry);
        if (!result.ok()) {
            entries.clear();
            return result;
        }
    }
    const ZipResult overlaps = refuseOverlaps(entries);
    if (!overlaps.ok())
        entries.clear();
    return overlaps;
}

} // namespace rowcrate

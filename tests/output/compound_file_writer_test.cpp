/*
 * Tests CompoundFileWriter, which writes one named stream into an MS-CFB container of 512-byte
 * sectors. The first test writes random streams of several sizes in uneven pieces and checks each
 * file's length against layoutFor. It then walks the header, DIFAT, FAT and directory with
 * checkAllocation, and has a Python xlrd reader read every file back, comparing size and SHA-256.
 * The second test checks that the size announced to begin is held in both directions.
 */
#include "output/compound_file_writer.h"
#include "support/python_workbook_reader.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// A stream size and the DIFAT sector count the header must report for it at offset 0x48.
struct StreamCase {
    quint64 size;
    quint32 difatSectors;
};

// Sizes around the mini stream cutoff and the 109 FAT sectors that the header lists by itself.
const StreamCase streamCases[] = {
    {0, 0},        {4097, 0}, {7087104, 0}, // 13,842 sectors: the FAT still fits in 109 sectors
    {7087105, 1},                           // one sector more needs the first DIFAT sector
    {15360000, 2},                          // past 109 + 127 FAT sectors
};

// Special FAT entry values of MS-CFB: a free sector, the end of a chain, a sector holding the FAT,
// and a sector holding the DIFAT.
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;

// Reads a little-endian 32-bit value at byte offset at; the caller keeps at + 4 within bytes.
quint32 u32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Checks the allocation rules of MS-CFB that readers may not: every sector of the file is
// accounted for exactly once, FAT and DIFAT sectors carry their marks, the rest is free, and the
// directory holds a root whose only child is the stream. Returns the first broken rule.
QString checkAllocation(const QByteArray &file, const QString &streamName)
{
    // Sectors after the 512-byte header: a 2560-byte file gives 2560 / 512 - 1 = 4.
    const qsizetype sectors = file.size() / 512 - 1;
    auto sector = [&](quint32 index) { return file.mid(512 + qsizetype(index) * 512, 512); };
    QList<quint32> fatSectors;
    // The header's own DIFAT holds 109 entries from 0x4C, which ends exactly at byte 512 (0x4C + 4
    // * 109); unused entries hold FreeSect.
    for (int i = 0; i < 109; ++i) {
        if (u32(file, 0x4C + 4 * i) != FreeSect)
            fatSectors << u32(file, 0x4C + 4 * i);
    }
    QList<quint32> difatSectors;
    // 0x44 holds the first DIFAT sector. Each DIFAT sector lists 127 FAT sectors and puts the next
    // one in its last 4 bytes at offset 508. The size guard stops a chain that points outside the
    // file or loops.
    for (quint32 next = u32(file, 0x44); next != EndOfChain;) {
        if (qsizetype(next) >= sectors || difatSectors.size() > sectors)
            return QStringLiteral("DIFAT chain leaves the file");
        difatSectors << next;
        const QByteArray difat = sector(next);
        for (int i = 0; i < 127; ++i) {
            if (u32(difat, 4 * i) != FreeSect)
                fatSectors << u32(difat, 4 * i);
        }
        next = u32(difat, 508);
    }
    // 0x48 is the header's DIFAT sector count and 0x2C its FAT sector count.
    if (quint32(difatSectors.size()) != u32(file, 0x48) ||
        quint32(fatSectors.size()) != u32(file, 0x2C))
        return QStringLiteral("header counts differ from the chains");
    QList<quint32> fat;
    for (quint32 s : fatSectors) {
        const QByteArray bytes = sector(s);
        for (int i = 0; i < 128; ++i)
            fat << u32(bytes, 4 * i);
    }
    if (fat.size() < sectors)
        return QStringLiteral("the FAT does not cover the file");
    // Counts how often each sector is claimed; every sector inside the file must end at exactly
    // one.
    QList<int> uses(fat.size(), 0);
    for (quint32 s : fatSectors) {
        ++uses[s];
        if (fat[s] != FatSect)
            return QStringLiteral("FAT sector %1 not marked").arg(s);
    }
    for (quint32 s : difatSectors) {
        ++uses[s];
        if (fat[s] != DifSect)
            return QStringLiteral("DIFAT sector %1 not marked").arg(s);
    }
    // Follows a FAT chain and claims each sector it visits. It returns -1 when the chain leaves
    // the file and stops after sectors + 1 steps, so a looping chain yields a length that matches
    // nothing.
    auto walk = [&](quint32 start) {
        qsizetype length = 0;
        for (quint32 s = start; s != EndOfChain && length <= sectors; s = fat[s], ++length) {
            if (qsizetype(s) >= sectors)
                return qsizetype(-1);
            ++uses[s];
        }
        return length;
    };
    // 0x30 holds the directory's first sector; one stream needs just one sector of four 128-byte
    // entries.
    const quint32 directoryStart = u32(file, 0x30);
    if (walk(directoryStart) != 1)
        return QStringLiteral("the directory is not one sector");
    const QByteArray directory = sector(directoryStart);
    const QByteArray root = directory.left(128);
    const QByteArray stream = directory.mid(128, 128);
    // The root entry needs its UTF-16 name, object type 5 (root storage) at byte 66, and child id
    // 1, the stream entry, at byte 76.
    if (QString::fromUtf16(reinterpret_cast<const char16_t *>(root.constData()), 10) !=
            QLatin1String("Root Entry") ||
        root[66] != 5 || u32(root, 76) != 1)
        return QStringLiteral("bad root entry");
    // The length at byte 64 counts bytes including the terminating zero: "Workbook" stores 18,
    // giving 18 / 2 - 1 = 8 characters.
    const QString name =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(stream.constData()),
                           qFromLittleEndian<quint16>(stream.constData() + 64) / 2 - 1);
    // Type 2 is a stream and colour 1 is black; its left, right and child ids must all be free.
    if (name != streamName || stream[66] != 2 || stream[67] != 1 || u32(stream, 68) != FreeSect ||
        u32(stream, 72) != FreeSect || u32(stream, 76) != FreeSect)
        return QStringLiteral("bad stream entry");
    // Offset 120 holds the stream size and 116 its first sector. The chain needs (size + 511) /
    // 512 sectors, so 4097 bytes give 9.
    const quint32 streamSize = u32(stream, 120);
    if (walk(u32(stream, 116)) != qsizetype((streamSize + 511) / 512))
        return QStringLiteral("stream chain length differs from its size");
    // Entries 2 and 3 are unused: their first 68 bytes must be zero and their three ids free.
    for (int e = 2; e < 4; ++e) {
        const QByteArray entry = directory.mid(128 * e, 128);
        if (entry.left(68).count('\0') != 68 || u32(entry, 68) != FreeSect ||
            u32(entry, 72) != FreeSect || u32(entry, 76) != FreeSect)
            return QStringLiteral("unused directory entry %1 not cleared").arg(e);
    }
    // FAT entries past the file's end, in the tail of the last FAT sector, must be free.
    for (qsizetype s = 0; s < fat.size(); ++s) {
        if (s < sectors && uses[s] != 1)
            return QStringLiteral("sector %1 used %2 times").arg(s).arg(uses[s]);
        if (s >= sectors && fat[s] != FreeSect)
            return QStringLiteral("FAT entry %1 past the end is not free").arg(s);
    }
    return {};
}

// Fills the buffer 4 bytes at a time, leaving up to 3 trailing bytes zero; 4097 bytes leave the
// last one zero.
QByteArray randomBytes(quint64 size, quint32 seed)
{
    QByteArray bytes(qsizetype(size), '\0');
    QRandomGenerator random(seed);
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
        qToLittleEndian(random.generate(), bytes.data() + i);
    return bytes;
}

TEST(CompoundFileWriter, XlrdReadsTheStreamBackAtEverySize)
{
    // Skips where no Python interpreter with the xlrd module is found.
    if (PythonWorkbookReader::interpreterWith(QStringLiteral("xlrd")).isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    QList<QByteArray> hashes;
    for (const StreamCase &c : streamCases) {
        // Seeding with the size gives each case its own reproducible data.
        const QByteArray data = randomBytes(c.size, quint32(c.size));
        const QString path = dir.filePath(QStringLiteral("%1.cfb").arg(c.size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        CompoundFileWriter writer(file, QStringLiteral("Workbook"));
        ASSERT_TRUE(writer.begin(c.size));
        // Uneven pieces, so nothing depends on sector-sized writes.
        for (qsizetype at = 0; at < data.size(); at += 70001)
            ASSERT_TRUE(
                writer.write(data.constData() + at, std::min<qsizetype>(70001, data.size() - at)));
        ASSERT_TRUE(writer.finish()) << writer.errorString().toStdString();
        file.close();

        // The file holds the header sector plus layoutFor's totalSectors, each 512 bytes.
        const auto layout = CompoundFileWriter::layoutFor(c.size);
        EXPECT_EQ(QFileInfo(path).size(), 512 * (1 + qint64(layout.totalSectors())));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(u32(bytes, 0x48), c.difatSectors) << c.size;
        EXPECT_EQ(checkAllocation(bytes, QStringLiteral("Workbook")), QString()) << c.size;

        // The reader is expected to report at least 4096 bytes, the stream zero-padded up to that
        // size. The hash is therefore taken over the same padding; for size 0 that means 4096 zero
        // bytes.
        QByteArray padded = data;
        padded.append(QByteArray(qsizetype(std::max<quint64>(c.size, 4096) - c.size), '\0'));
        hashes << QCryptographicHash::hash(padded, QCryptographicHash::Sha256).toHex();
        files << path;
    }

    QString error;
    // All files go to the reader in one call; the result is read as a JSON array in the order of
    // files.
    const auto read = PythonWorkbookReader::read(QStringLiteral("cfb"), files, &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    ASSERT_EQ(read->size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject stream = (*read)[i].toObject();
        const quint64 size = streamCases[i].size;
        EXPECT_EQ(stream[QLatin1String("warnings")].toArray(), QJsonArray()) << size;
        EXPECT_EQ(quint64(stream[QLatin1String("size")].toDouble()), std::max<quint64>(size, 4096));
        EXPECT_EQ(stream[QLatin1String("sha256")].toString().toLatin1(), hashes[i]) << size;
    }
}

TEST(CompoundFileWriter, RefusesAStreamOfOtherThanTheAnnouncedSize)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CompoundFileWriter longer(buffer, QStringLiteral("Workbook"));
    ASSERT_TRUE(longer.begin(10));
    // Eleven bytes against an announced ten must fail at write time.
    EXPECT_FALSE(longer.write(QByteArray(11, 'x')));

    CompoundFileWriter shorter(buffer, QStringLiteral("Workbook"));
    ASSERT_TRUE(shorter.begin(10));
    ASSERT_TRUE(shorter.write(QByteArray(9, 'x')));
    // Nine bytes are accepted, but finish must fail and leave an error message.
    EXPECT_FALSE(shorter.finish());
    EXPECT_FALSE(shorter.errorString().isEmpty());
}

} // namespace

/*
 * Hand-built ZIP archives go through ZipDirectory::read on an in-memory buffer. In the first test
 * the same bytes also go through ZipArchiveReader::open on a file, and both must refuse the same
 * archives with ZipError::Damaged and the same reason. RawZipBuilder entries are altered per case:
 * directory-only entries at a chosen offset, local headers with another name, method or size, or
 * junk after the data. The second test patches fields of a sound archive's end record, and each
 * patched copy must be refused with a message and no entries.
 */
#include "packages/zip_archive_reader.h"
#include "packages/zip_directory.h"
#include "support/cli_harness.h"
#include "support/package_fixtures.h"
#include "support/raw_zip_builder.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;
using rowcrate::test::RawZipBuilder;

namespace
{

using Entry = RawZipBuilder::Entry;

// Entries are added in the given order, so the first one's local header starts at offset 0, which
// the directoryOnlyAt(0) cases rely on.
QByteArray archive(std::initializer_list<Entry> entries)
{
    RawZipBuilder builder;
    for (const Entry &e : entries)
        builder.add(e);
    return builder.build();
}

/// The local header and data of a stored `entry`, as they would open an archive.
QByteArray localPart(const Entry &entry)
{
    // Only the bytes up to the end of the entry's data are kept, so the result has no central
    // directory or end record and can sit inside another entry's content.
    return archive({entry}).left(RawZipBuilder::dataOffset(0, entry.name) + entry.data.size());
}

} // namespace

// Each archive here opens in libzip, which trusts the central directory: several directory
// entries on one block let a small file unpack to many times its size, and a local header
// that names another entry (or another method or size) makes readers disagree on the content.
TEST(ZipDirectory, RefusesSharedDataAndHeadersThatDisagree)
{
    // 3000 bytes repeated 20 times give 60000 bytes of content, and each entry that points at
    // ds1's deflated block shares that content.
    const QByteArray table = test::noiseBytes(3000).repeated(20);
    const Entry ds1 = Entry("ds1.nx1", table).deflated();
    const Entry hidden("ds2.nx1", QByteArray("hidden table"));
    // As the stored data of "comments", these bytes put a well-formed local header for ds2.nx1 at
    // dataOffset(0, "comments"), where the hidden directory entry points, so only the shared-data
    // check can catch it.
    const QByteArray hiddenLocal = localPart(hidden);
    // In the five-entry case each extra entry points at offset 0, whose local header names
    // ds1.nx1, so the name check reports ds2.nx1 first. In the listed-twice case the names agree,
    // so only the shared-data check applies.
    const struct {
        const char *what;
        QByteArray bytes;
        QString refusal; ///< empty: the archive is sound
    } cases[] = {
        {"entries one after another, junk between them",
         archive({Entry(ds1).followedBy("junk"), Entry("summary", "x"), Entry("comments", {})}),
         {}},
        {"five directory entries on one block",
         archive({ds1, Entry("ds2.nx1", table).deflated().directoryOnlyAt(0),
                  Entry("ds3.nx1", table).deflated().directoryOnlyAt(0),
                  Entry("ds4.nx1", table).deflated().directoryOnlyAt(0),
                  Entry("ds5.nx1", table).deflated().directoryOnlyAt(0)}),
         "The entry \"ds2.nx1\" is called \"ds1.nx1\" in its local header."},
        {"one entry listed twice", archive({ds1, Entry(ds1).directoryOnlyAt(0)}),
         "The entries \"ds1.nx1\" and \"ds1.nx1\" share their data"},
        {"an entry hidden in another's data",
         archive({Entry("comments", hiddenLocal),
                  Entry(hidden).directoryOnlyAt(RawZipBuilder::dataOffset(0, "comments"))}),
         "The entries \"comments\" and \"ds2.nx1\" share their data"},
        {"another name in the local header", archive({Entry(ds1).localName("ds9.nx1")}),
         "The entry \"ds1.nx1\" is called \"ds9.nx1\" in its local header."},
        {"another method in the local header", archive({Entry(ds1).localMethod(0)}),
         "names another method"},
        {"another size in the local header", archive({Entry(ds1).localSize(5)}),
         "gives other sizes"},
        {"a directory entry pointing at no local header",
         archive({ds1, Entry("summary", "x").directoryOnlyAt(7)}),
         "The entry \"summary\" has no local header"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        std::vector<ZipDirectory::Entry> entries;
        const ZipResult read = ZipDirectory::read(buffer, entries);

        const QString file = dir.filePath("case.zip");
        test::writeFile(file, c.bytes);
        ZipArchiveReader reader;
        const ZipResult opened = reader.open(file);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(read.ok()) << read.message.toStdString();
            // The junk after ds1's data must not be taken as an entry, so exactly three entries
            // are read.
            EXPECT_EQ(entries.size(), 3u);
            EXPECT_TRUE(opened.ok()) << opened.message.toStdString();
            continue;
        }
        EXPECT_EQ(read.error, ZipError::Damaged);
        EXPECT_TRUE(read.message.contains(c.refusal)) << read.message.toStdString();
        // A refusal must leave the vector empty, not filled up to the bad entry.
        EXPECT_TRUE(entries.empty());
        EXPECT_EQ(opened.error, ZipError::Damaged);
        // The reader's message must wrap the directory reader's message, so both paths refuse for
        // the same reason.
        EXPECT_EQ(opened.message,
                  QStringLiteral("The ZIP archive \"%1\" is damaged: %2").arg(file, read.message));
        EXPECT_FALSE(reader.isOpen());
    }
}

TEST(ZipDirectory, BytesThatAreNoDirectoryAreRefusedWithoutAllocating)
{
    const QByteArray sound = archive({Entry("summary", "x"), Entry("comments", {})});
    // An end record without a comment is 22 bytes, so end is its offset, and the field offsets
    // given to withEnd count from there.
    const qsizetype end = sound.size() - 22;
    // value is written little-endian over width bytes at end + field. For example, withEnd(10,
    // 0xFFFF, 2) sets the bytes at end + 10 and end + 11 to 0xFF. Going by the case names, field
    // 10 is the entry count, 12 the directory size and 16 its offset.
    auto withEnd = [&](int field, quint32 value, int width) {
        QByteArray bytes = sound;
        for (int i = 0; i < width; ++i)
            bytes[end + field + i] = char(value >> (8 * i));
        return bytes;
    };
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"no end record", sound.left(end)},
        {"more entries than the directory can hold", withEnd(10, 0xFFFF, 2)},
        {"a directory past the end record", withEnd(16, 0x7FFFFFF0, 4)},
        {"a directory larger than the file", withEnd(12, 0xFFFFFFF0, 4)},
        {"a directory cut short", withEnd(12, 50, 4)},
    };
    // Every case, even the empty buffer, must fail as Damaged rather than read as an archive with
    // no entries.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        std::vector<ZipDirectory::Entry> entries;
        const ZipResult read = ZipDirectory::read(buffer, entries);
        EXPECT_EQ(read.error, ZipError::Damaged);
        EXPECT_FALSE(read.message.isEmpty());
        EXPECT_TRUE(entries.empty());
    }
}

/*
 * Tests a ZIP package writer and reader by round-tripping generated package items, parsing the
 * written bytes with ZipLayout to check header fields, and building hand-made archives with
 * RawZipBuilder for foreign layouts and inconsistent sizes. Each test uses the fixture's temporary
 * folder, so writers, readers and files on disk meet only through paths inside it. Failure tests
 * check the ZipError kind, a non-empty message, and that no target, partial output or temporary
 * file is left behind. Interop tests run unzip, zipinfo, zip and python3 when they are found and
 * skip themselves otherwise.
 */
#include "packages/zip_archive_reader.h"
#include "packages/zip_archive_writer.h"
#include "support/external_tool.h"
#include "support/raw_zip_builder.h"
#include "support/zip_cipher.h"
#include "support/zip_layout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rowcrate;
using rowcrate::test::ExternalTool;
using rowcrate::test::RawZipBuilder;
using rowcrate::test::ZipCipher;
using rowcrate::test::ZipLayout;

namespace
{

// One named payload, used both as input to the writer and as the expected result of a read.
struct Item {
    QString name;
    QByteArray data;
};

// Made of characters outside ASCII so the password bytes differ between encodings; UTF-8 is the
// form used for writing, and a later test tries the Latin-1 bytes of the same text as a wrong
// password.
const QByteArray NonAsciiPassword = QStringLiteral(u"pässwörd €✓").toUtf8();

// Table-file-like data: runs of repeated records mixed with noise, so deflate levels differ.
QByteArray tableLikeData(int size, quint32 seed)
{
    // Seeded, so a given size and seed always produce the same bytes and failures can be
    // reproduced.
    QRandomGenerator random(seed);
    QByteArray data;
    data.reserve(size);
    while (data.size() < size) {
        // Appends a number from 0 to 999 repeated one to five times, for example "42" three times
        // gives "424242". This is the compressible part of each record.
        data.append(QByteArray::number(random.bounded(1000)).repeated(random.bounded(1, 6)));
        // One random byte after each run keeps the data from being purely textual.
        data.append(static_cast<char>(random.bounded(256)));
    }
    // The last record can run past the requested size, so the result is cut back to exactly size
    // bytes.
    data.truncate(size);
    return data;
}

// Builds 17 items: summary, ds1.nx1 to ds12.nx1, ds1.ini, nxTrans.cfg, notes, and an empty
// comments entry that tests expect to be stored rather than deflated.
QList<Item> packageItems()
{
    QList<Item> items;
    items.append(Item{
        "summary", QByteArray("datasetid,notes,sql\r\n0,\"first\",\"select 1\"\r\n").repeated(20)});
    for (int n = 1; n <= 12; ++n)
        items.append(
            // ds1 spans blocks of the parallel deflater.
            Item{QStringLiteral("ds%1.nx1").arg(n), tableLikeData(n == 1 ? 2600000 : 500 * n, n)});
    items.append(Item{"ds1.ini", "[Common]\r\nColumnsCount=2\r\n"});
    // The explicit length of 8 keeps the embedded zero bytes, which a plain C-string constructor
    // would stop at.
    items.append(Item{"nxTrans.cfg", QByteArray("\x01\x00\x00\x00\x02\x00\x00\x00", 8)});
    items.append(Item{"notes", "ID,resultsetid,rowindex,colindex,notes\r\n"});
    items.append(Item{"comments", QByteArray()});
    return items;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened, so a missing file compares equal to
    // empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // Succeeds only if every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Unpacks MS-DOS date and time fields: the year counts from 1980 in the top 7 bits, then 4 bits of
// month and 5 of day; the time holds 5 bits of hours, 6 of minutes and seconds halved in the low 5
// bits. For example, date (41 << 9) | (3 << 5) | 4 gives 2021-03-04.
QDateTime fromDos(quint16 date, quint16 time)
{
    return QDateTime(QDate(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F),
                     QTime(time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2));
}

// The check byte a reader compares: last byte of the decrypted 12-byte encryption header.
quint8 decryptedCheckByte(const QByteArray &archive, const ZipLayout::Entry &entry,
                          const QByteArray &password)
{
    // The cipher is built from the password and run over the first 12 encrypted bytes of the
    // entry's data; index 11 is the byte a reader compares.
    ZipCipher cipher(password);
    return static_cast<quint8>(cipher.decrypt(archive.mid(entry.dataOffset, 12)).at(11));
}

class ZipArchiveTest : public ::testing::Test
{
  protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Setting 2 is the default level. After the first failure no more items are added and that
    // failure is returned; close() runs only when every step succeeded.
    ZipResult writeArchive(const QString &target, const QList<Item> &items,
                           const QByteArray &password = {}, int setting = 2)
    {
        ZipArchiveWriter writer;
        ZipResult result = writer.create(target, password, setting);
        for (const Item &item : items) {
            if (result.ok())
                result = writer.addData(item.name, item.data);
        }
        return result.ok() ? writer.close() : result;
    }

    QStringList folderListing() const
    {
        // Hidden files are included so that a leftover temporary file beside the target would show
        // up in the listing.
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

TEST_F(ZipArchiveTest, RoundTripKeepsEveryEntry)
{
    const QList<Item> items = packageItems();
    // The same path is rewritten on each pass, covering no encryption, an ASCII password and a
    // non-ASCII one.
    for (const QByteArray &password : {QByteArray(), QByteArray("secret"), NonAsciiPassword}) {
        SCOPED_TRACE(password.toStdString());
        const QString file = path("round.rcb");
        ASSERT_TRUE(writeArchive(file, items, password).ok());

        ZipArchiveReader reader;
        reader.setPassword(password);
        ASSERT_TRUE(reader.open(file).ok());
        ASSERT_EQ(reader.entries().size(), items.size());
        for (const Item &item : items) {
            const ZipArchiveReader::Entry *entry = reader.findEntry(item.name);
            ASSERT_NE(entry, nullptr) << item.name.toStdString();
            EXPECT_EQ(entry->size, item.data.size());
            EXPECT_EQ(entry->encrypted, !password.isEmpty());
            // Empty items are expected to use method 0 (stored) and all others method 8 (deflate).
            EXPECT_EQ(entry->method, item.data.isEmpty() ? 0 : 8);
            QByteArray out;
            const ZipResult read = reader.extract(item.name, out, ZipArchiveReader::NoLimit);
            EXPECT_TRUE(read.ok()) << read.message.toStdString();
            EXPECT_EQ(out, item.data) << item.name.toStdString();
        }
    }
}

TEST_F(ZipArchiveTest, LookupIgnoresAsciiCase)
{
    ASSERT_TRUE(writeArchive(path("case.rcb"), packageItems()).ok());
    ZipArchiveReader reader;
    ASSERT_TRUE(reader.open(path("case.rcb")).ok());

    // Each pair maps a spelling as asked to the spelling stored in the archive.
    const QList<std::pair<QString, QString>> found = {{"Summary", "summary"},
                                                      {"SUMMARY", "summary"},
                                                      {"DS10.NX1", "ds10.nx1"},
                                                      {"ds1.nx1", "ds1.nx1"},
                                                      {"NXTRANS.CFG", "nxTrans.cfg"}};
    for (const auto &[asked, stored] : found) {
        const ZipArchiveReader::Entry *entry = reader.findEntry(asked);
        ASSERT_NE(entry, nullptr) << asked.toStdString();
        EXPECT_EQ(entry->name, stored);
    }
    // Prefixes, a trailing space and a number past ds12 must not match, so the lookup ignores only
    // case and matches whole names.
    for (const char *missing : {"ds1", "ds13.nx1", "summar", "summary "})
        EXPECT_FALSE(reader.contains(missing)) << missing;
    QByteArray out;
    EXPECT_EQ(reader.extract("ds13.nx1", out, 100).error, ZipError::NotFound);

    // Foreign archives may hold several spellings: the exact one wins, else the first.
    RawZipBuilder twins;
    // Two entries whose names differ only in case, with "Summary" added first. An exact "summary"
    // picks "lower", and "SUMMARY", which matches neither exactly, falls back to the first one,
    // "upper".
    twins.add({"Summary", "upper"}).add({"summary", "lower"});
    ASSERT_TRUE(writeFile(path("twins.zip"), twins.build()));
    ASSERT_TRUE(reader.open(path("twins.zip")).ok());
    for (const auto &[asked, expected] : {std::pair<QString, QByteArray>{"summary", "lower"},
                                          {"Summary", "upper"},
                                          {"SUMMARY", "upper"}}) {
        ASSERT_TRUE(reader.extract(asked, out, 100).ok());
        EXPECT_EQ(out, expected) << asked.toStdString();
    }
}

TEST_F(ZipArchiveTest, HeadersCarryLevelEncryptionAndStoredEmptyEntries)
{
    const QList<Item> items = packageItems();
    // Pairs a writer setting with the expected deflate option bits 1 and 2 of the general purpose
    // flag: 1 gives 4 (fast), 2 gives 0 (normal), 3 gives 2 (maximum), and the out-of-range
    // settings 0 and 7 are expected to give 0.
    const QList<std::pair<int, int>> settingToFlag = {{1, 4}, {2, 0}, {3, 2}, {0, 0}, {7, 0}};
    for (const auto &[setting, levelFlag] : settingToFlag) {
        for (const QByteArray &password : {QByteArray(), QByteArray("secret")}) {
            SCOPED_TRACE(testing::Message()
                         << "setting " << setting << " password " << password.toStdString());
            const QString file = path("flags.rcb");
            ASSERT_TRUE(writeArchive(file, items, password, setting).ok());
            const QByteArray bytes = readFile(file);
            const std::optional<ZipLayout> layout = ZipLayout::parse(bytes);
            ASSERT_TRUE(layout);
            EXPECT_EQ(layout->commentLength, 0);
            ASSERT_EQ(layout->entries.size(), items.size());
            for (const ZipLayout::Entry &e : layout->entries) {
                SCOPED_TRACE(e.name.toStdString());
                const bool empty = e.size == 0;
                // The local header must repeat the central directory's flags and method.
                EXPECT_EQ(e.flags, e.localFlags);
                EXPECT_EQ(e.method, e.localMethod);
                EXPECT_EQ(e.method, empty ? 0 : 8);
                // Stored empty entries must carry no deflate option bits.
                EXPECT_EQ(e.flags & 0x06, empty ? 0 : levelFlag);
                if (!empty) {
                    EXPECT_EQ(e.versionNeeded, 20);
                }
                if (password.isEmpty()) {
                    // 0x09 is bit 0 (encrypted) plus bit 3 (data descriptor follows the data).
                    // Unencrypted output uses neither.
                    EXPECT_EQ(e.flags & 0x09, 0);
                    EXPECT_FALSE(e.hasDescriptor);
                    continue;
                }
                // Encrypted output sets both bits, so the descriptor must repeat the central CRC
                // and sizes, and the check byte is the high byte of the DOS time rather than of
                // the CRC.
                EXPECT_EQ(e.flags & 0x09, 0x09);
                ASSERT_TRUE(e.hasDescriptor);
                EXPECT_EQ(e.descriptorCrc, e.crc);
                EXPECT_EQ(e.descriptorCompressedSize, e.compressedSize);
                EXPECT_EQ(e.descriptorSize, e.size);
                EXPECT_EQ(decryptedCheckByte(bytes, e, password), e.dosTime >> 8);
            }
        }
    }
}

TEST_F(ZipArchiveTest, EntryTimeIsThatOfItsSourceFile)
{
    // An even second count is used because DOS time keeps seconds at two-second steps, so 8
    // seconds survives the round trip exactly.
    const QDateTime past(QDate(2021, 3, 4), QTime(5, 6, 8));
    const QString source = path("ds1.nx1");
    ASSERT_TRUE(writeFile(source, tableLikeData(3000, 7)));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    for (const QByteArray &password : {QByteArray(), NonAsciiPassword}) {
        SCOPED_TRACE(password.toStdString());
        // The window is widened by two seconds on each side to allow for DOS time's two-second
        // steps.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        ZipArchiveWriter writer;
        ASSERT_TRUE(writer.create(path("time.rcb"), password, 2).ok());
        ASSERT_TRUE(writer.addFile("ds1.nx1", source).ok());
        ASSERT_TRUE(writer.addData("comments", "text").ok());
        ASSERT_TRUE(writer.close().ok());
        const QDateTime after = QDateTime::currentDateTime().addSecs(2);

        const QByteArray bytes = readFile(path("time.rcb"));
        const std::optional<ZipLayout> layout = ZipLayout::parse(bytes);
        ASSERT_TRUE(layout);
        ASSERT_EQ(layout->entries.size(), 2);
        // Entries are expected in the order they were added.
        const ZipLayout::Entry &fromFile = layout->entries[0];
        const ZipLayout::Entry &fromData = layout->entries[1];
        EXPECT_EQ(fromDos(fromFile.dosDate, fromFile.dosTime), past);
        const QDateTime written = fromDos(fromData.dosDate, fromData.dosTime);
        EXPECT_GE(written, before);
        EXPECT_LE(written, after);
        if (!password.isEmpty()) {
            EXPECT_EQ(decryptedCheckByte(bytes, fromFile, password), fromFile.dosTime >> 8);
            EXPECT_EQ(decryptedCheckByte(bytes, fromData, password), fromData.dosTime >> 8);
        }

        ZipArchiveReader reader;
        reader.setPassword(password);
        ASSERT_TRUE(reader.open(path("time.rcb")).ok());
        // The reader turns the DOS fields back into the same time the source file had.
        EXPECT_EQ(reader.findEntry("ds1.nx1")->modified, past);
        QByteArray out;
        EXPECT_TRUE(reader.extract("ds1.nx1", out, ZipArchiveReader::NoLimit).ok());
        EXPECT_EQ(out, readFile(source));
    }
}

TEST_F(ZipArchiveTest, WriterAcceptsOnlyBareUniqueNames)
{
    ZipArchiveWriter writer;
    ASSERT_TRUE(writer.create(path("names.rcb"), {}, 2).ok());
    ASSERT_TRUE(writer.addData("summary", "x").ok());
    // Rejects an empty name, dot names, names with either kind of separator or a drive prefix, and
    // "SUMMARY", which repeats "summary" in another case.
    for (const char *bad : {"", ".", "..", "a/b", "/summary", "a\\b", "C:summary", "SUMMARY"}) {
        const ZipResult result = writer.addData(bad, "y");
        EXPECT_EQ(result.error, ZipError::InvalidArgument) << bad;
        EXPECT_FALSE(result.message.isEmpty());
    }
    // A missing source file is reported when it is added, not later at close().
    EXPECT_EQ(writer.addFile("ds1.nx1", path("missing")).error, ZipError::NotFound);
    ASSERT_TRUE(writer.close().ok());

    ZipArchiveReader reader;
    ASSERT_TRUE(reader.open(path("names.rcb")).ok());
    // Only the first valid entry was written; the rejected names left no trace.
    ASSERT_EQ(reader.entries().size(), 1);
    EXPECT_EQ(reader.entries()[0].name, "summary");
}

TEST_F(ZipArchiveTest, TargetAppearsOnlyWhenWritingSucceeds)
{
    const QString target = path("package.rcb");
    const QString source = path("source.bin");
    // A previous package at the target must survive every failed or abandoned write below.
    ASSERT_TRUE(writeFile(target, "previous package"));

    // A source that vanishes before close() makes the write fail half way.
    {
        ASSERT_TRUE(writeFile(source, tableLikeData(100000, 3)));
        ZipArchiveWriter writer;
        ASSERT_TRUE(writer.create(target, "pw", 2).ok());
        ASSERT_TRUE(writer.addData("summary", "s").ok());
        ASSERT_TRUE(writer.addFile("ds1.nx1", source).ok());
        // The source is read only at close(), so removing it after addFile() makes close() fail
        // with an I/O error.
        ASSERT_TRUE(QFile::remove(source));
        const ZipResult result = writer.close();
        EXPECT_EQ(result.error, ZipError::Io);
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_EQ(readFile(target), "previous package");
        // The listing holding only the target shows that no temporary file was left.
        EXPECT_EQ(folderListing(), QStringList{"package.rcb"});
    }
    // The same for a source large enough to be deflated in parallel before the archive is
    // written, and for a stop asked for while it is deflated.
    {
        // At 3,000,000 bytes the source is large enough to take the parallel deflate path before
        // the archive is written.
        ASSERT_TRUE(writeFile(source, tableLikeData(3000000, 4)));
        ZipArchiveWriter writer;
        ASSERT_TRUE(writer.create(target, "pw", 2).ok());
        ASSERT_TRUE(writer.addFile("ds1.nx1", source).ok());
        ASSERT_TRUE(QFile::remove(source));
        EXPECT_EQ(writer.close().error, ZipError::Io);
    }
    {
        ASSERT_TRUE(writeFile(source, tableLikeData(3000000, 4)));
        ZipArchiveWriter writer;
        ASSERT_TRUE(writer.create(target, {}, 2).ok());
        ASSERT_TRUE(writer.addFile("ds1.nx1", source).ok());
        qint64 total = 0;
        // The callback records the total it is given and returns false, which asks the writer to
        // stop; the total must equal the source size.
        writer.setProgress([&](qint64, qint64 all) {
            total = all;
            return false;
        });
        EXPECT_FALSE(writer.close().ok());
        EXPECT_EQ(total, 3000000);
        ASSERT_TRUE(QFile::remove(source));
    }
    EXPECT_EQ(readFile(target), "previous package");
    EXPECT_EQ(folderListing(), QStringList{"package.rcb"});
    // Abandoned by discard() or destruction, or closed without entries.
    {
        ZipArchiveWriter writer;
        ASSERT_TRUE(writer.create(target, {}, 2).ok());
        ASSERT_TRUE(writer.addData("summary", "s").ok());
        // discard() drops the work and closes the writer; the second writer is abandoned by
        // leaving this scope while still open.
        writer.discard();
        EXPECT_FALSE(writer.isOpen());
        ZipArchiveWriter destroyed;
        ASSERT_TRUE(destroyed.create(target, {}, 2).ok());
        ASSERT_TRUE(destroyed.addData("summary", "s").ok());
    }
    {
        ZipArchiveWriter writer;
        ASSERT_TRUE(writer.create(target, {}, 2).ok());
        // Closing with no entries is refused as an invalid argument.
        EXPECT_EQ(writer.close().error, ZipError::InvalidArgument);
    }
    // Written completely, but told at the end not to take the target's place.
    {
        ZipArchiveWriter writer;
        ASSERT_TRUE(writer.create(target, {}, 2).ok());
        ASSERT_TRUE(writer.addData("summary", "s").ok());
        bool asked = false;
        // The callback sets asked to true and returns its negation, false, telling close() not to
        // replace the target after the archive was written.
        EXPECT_FALSE(writer.close([&] { return !(asked = true); }).ok());
        EXPECT_TRUE(asked);
        EXPECT_FALSE(writer.isOpen());
    }
    EXPECT_EQ(readFile(target), "previous package");
    EXPECT_EQ(folderListing(), QStringList{"package.rcb"});

    // A successful write replaces the target in place and still leaves no other file.
    ASSERT_TRUE(writeArchive(target, packageItems()).ok());
    EXPECT_EQ(folderListing(), QStringList{"package.rcb"});
    ZipArchiveReader reader;
    EXPECT_TRUE(reader.open(target).ok());
    EXPECT_TRUE(reader.contains("summary"));
}

TEST_F(ZipArchiveTest, OpenRejectsFilesThatAreNotZipArchives)
{
    ASSERT_TRUE(writeFile(path("empty.rcb"), {}));
    ASSERT_TRUE(writeFile(path("text.rcb"), QByteArray("datasetid,notes\r\n").repeated(50)));
    // A missing file is NotFound; an empty or text file is Damaged. Each message must name the
    // path.
    const QList<std::pair<QString, ZipError>> cases = {{"missing.rcb", ZipError::NotFound},
                                                       {"empty.rcb", ZipError::Damaged},
                                                       {"text.rcb", ZipError::Damaged}};
    for (const auto &[name, kind] : cases) {
        ZipArchiveReader reader;
        const ZipResult result = reader.open(path(name));
        EXPECT_EQ(result.error, kind) << name.toStdString();
        EXPECT_TRUE(result.message.contains(path(name))) << result.message.toStdString();
        EXPECT_FALSE(reader.isOpen());
    }
    ZipArchiveReader reader;
    // Text without a ZIP structure gets a message stating that it is not a ZIP archive.
    EXPECT_TRUE(reader.open(path("text.rcb")).message.contains("not a ZIP archive"));
}

TEST_F(ZipArchiveTest, PasswordFailuresHaveTheirOwnKinds)
{
    const QList<Item> items = packageItems();
    const QString file = path("locked.rcb");
    ASSERT_TRUE(writeArchive(file, items, NonAsciiPassword).ok());
    const QByteArray bytes = readFile(file);
    const std::optional<ZipLayout> layout = ZipLayout::parse(bytes);
    ASSERT_TRUE(layout);
    const ZipLayout::Entry &summary = layout->entries[0];
    ASSERT_EQ(summary.name, "summary");

    // About one wrong password in 256 passes the check byte; find some so the test always
    // covers that case, next to others.
    QList<QByteArray> passesCheck;
    QList<QByteArray> otherWrong;
    // Tries up to 100000 candidates "wrong0", "wrong1" and so on, sorting each by whether its
    // decrypted check byte matches, until three that pass are found.
    for (int i = 0; passesCheck.size() < 3 && i < 100000; ++i) {
        const QByteArray candidate = "wrong" + QByteArray::number(i);
        const bool passes = decryptedCheckByte(bytes, summary, candidate) == summary.dosTime >> 8;
        (passes ? passesCheck : otherWrong).append(candidate);
    }
    ASSERT_EQ(passesCheck.size(), 3);
    // Five wrong passwords that fail the check are enough; the rest are dropped.
    otherWrong.resize(5);
    otherWrong.append(QStringLiteral(u"passwörd €✓").toUtf8());   // near miss
    otherWrong.append(QStringLiteral(u"pässwörd €✓").toLatin1()); // same text, other bytes

    ZipArchiveReader reader;
    ASSERT_TRUE(reader.open(file).ok());
    // Seeded with "stale" to show a failed extract empties the output.
    QByteArray out = "stale";
    // No password is set yet, so the reader must ask for one rather than report a wrong one.
    ZipResult result = reader.extract("summary", out, ZipArchiveReader::NoLimit);
    EXPECT_EQ(result.error, ZipError::NeedsPassword);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_TRUE(out.isEmpty());

    // Passwords that pass the check byte must still be rejected as wrong, which the reader can
    // only detect after decrypting, for instance by the CRC.
    for (const QByteArray &wrong : passesCheck + otherWrong) {
        reader.setPassword(wrong);
        result = reader.extract("summary", out, ZipArchiveReader::NoLimit);
        EXPECT_EQ(result.error, ZipError::WrongPassword) << wrong.toHex().toStdString();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(reader.extractToFile("ds1.nx1", path("ds1.nx1"), ZipArchiveReader::NoLimit).error,
                  ZipError::WrongPassword);
        // A failed extraction to a file must not leave the target file.
        EXPECT_FALSE(QFile::exists(path("ds1.nx1")));
    }

    // The password stays set across archives.
    reader.setPassword(NonAsciiPassword);
    // Reopening keeps the password set above, so the archive now reads.
    ASSERT_TRUE(reader.open(file).ok());
    EXPECT_TRUE(reader.extract("summary", out, ZipArchiveReader::NoLimit).ok());
    EXPECT_EQ(out, items[0].data);
}

TEST_F(ZipArchiveTest, DamagedArchivesFailWithAReason)
{
    const QList<Item> items = {{"summary", QByteArray("datasetid,notes,sql\r\n").repeated(8)},
                               {"ds1.nx1", tableLikeData(300, 11)},
                               {"comments", QByteArray()}};
    for (const QByteArray &password : {QByteArray(), QByteArray("secret")}) {
        SCOPED_TRACE(password.toStdString());
        ASSERT_TRUE(writeArchive(path("good.rcb"), items, password).ok());
        const QByteArray good = readFile(path("good.rcb"));
        const QString bad = path("bad.rcb");

        for (const qsizetype keep :
             {qsizetype(1), qsizetype(30), good.size() / 2, good.size() - 22, good.size() - 1}) {
            ASSERT_TRUE(writeFile(bad, good.left(keep)));
            ZipArchiveReader reader;
            const ZipResult result = reader.open(bad);
            EXPECT_EQ(result.error, ZipError::Damaged) << "kept " << keep;
            EXPECT_FALSE(result.message.isEmpty());
        }

        // One flipped bit at every offset: a read either fails with a reason or is exact.
        // Patched in place, as rewriting a file makes the file system flush it each time.
        ASSERT_TRUE(writeFile(bad, good));
        QFile patched(bad);
        ASSERT_TRUE(patched.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        const auto putByte = [&patched](qsizetype at, char value) {
            return patched.seek(at) && patched.write(&value, 1) == 1;
        };
        int failures = 0;
        // Flips one bit per byte, cycling through bits 0 to 7 by offset, and restores the previous
        // byte first so the file differs from the good archive in exactly one place at a time.
        for (qsizetype at = 0; at < good.size(); ++at) {
            if (at > 0) {
                ASSERT_TRUE(putByte(at - 1, good[at - 1]));
            }
            ASSERT_TRUE(putByte(at, static_cast<char>(good[at] ^ (1 << (at % 8)))));
            ZipArchiveReader reader;
            reader.setPassword(password);
            const ZipResult opened = reader.open(bad);
            if (!opened.ok()) {
                EXPECT_FALSE(opened.message.isEmpty());
                ++failures;
                continue;
            }
            // Entries are compared with items by index, which relies on the writer keeping the
            // order of addition.
            for (qsizetype i = 0; i < reader.entries().size() && i < items.size(); ++i) {
                QByteArray out;
                // The 1 MiB limit keeps a flipped size field from causing a large allocation.
                const ZipResult read = reader.extract(reader.entries()[i].name, out, 1 << 20);
                if (read.ok()) {
                    EXPECT_EQ(out, items[i].data) << "flip at " << at;
                } else {
                    EXPECT_FALSE(read.message.isEmpty());
                }
                failures += read.ok() ? 0 : 1;
            }
        }
        // At least one flip must have been detected, by open or by extract.
        EXPECT_GT(failures, 0);
    }
}

// An entry whose method the library lacks is refused with its reason, before the library sets
// up (and, on its error path, leaks) a reader for it.
TEST_F(ZipArchiveTest, UnknownCompressionMethodIsRefusedWithItsNumber)
{
    ASSERT_TRUE(writeArchive(path("good.rcb"), {{"summary", QByteArray("x").repeated(500)}}).ok());
    QByteArray bytes = readFile(path("good.rcb"));
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_TRUE(bytes.startsWith(QByteArray("PK\x03\x04", 4)) && central > 0);
    // Offset 8 in the local header and offset 10 in the central header both hold the compression
    // method. Writing 'l' (0x6C) then 'i' (0x69) gives the little-endian method 0x696C, that is
    // 26988, the number the message must report.
    for (const qsizetype at : {qsizetype(8), central + 10}) {
        bytes[at] = 'l';
        bytes[at + 1] = 'i';
    }
    ASSERT_TRUE(writeFile(path("odd.rcb"), bytes));
    ZipArchiveReader reader;
    // The archive still opens; the method is checked only when the entry is extracted.
    ASSERT_TRUE(reader.open(path("odd.rcb")).ok());
    QByteArray out;
    const ZipResult read = reader.extract(QStringLiteral("summary"), out, 1 << 20);
    EXPECT_EQ(read.error, ZipError::Damaged);
    EXPECT_EQ(read.message,
              QStringLiteral("The entry \"summary\" uses a compression method that cannot be read (26988)."));
}

TEST_F(ZipArchiveTest, SizeLimitsStopOversizedEntries)
{
    const QByteArray data = tableLikeData(1000, 5);
    ASSERT_TRUE(writeArchive(path("sized.rcb"), {{"ds1.nx1", data}}).ok());
    RawZipBuilder lying;
    // "bomb" inflates to 4 MiB of zeros but declares 1000 bytes, "short" declares 2000 but holds
    // 1000, and "plain" declares its true size.
    lying.add(RawZipBuilder::Entry("bomb", QByteArray(4 << 20, '\0')).deflated().declaring(1000))
        .add(RawZipBuilder::Entry("short", data).deflated().declaring(2000))
        .add(RawZipBuilder::Entry("plain", data).deflated());
    ASSERT_TRUE(writeFile(path("lying.zip"), lying.build()));

    ZipArchiveReader reader;
    ASSERT_TRUE(reader.open(path("sized.rcb")).ok());
    QByteArray out;
    // A limit of 999 below the 1000-byte entry is refused for both extract forms, and no output
    // file is created.
    EXPECT_EQ(reader.extract("ds1.nx1", out, 999).error, ZipError::TooLarge);
    EXPECT_EQ(reader.extractToFile("ds1.nx1", path("out.bin"), 999).error, ZipError::TooLarge);
    EXPECT_FALSE(QFile::exists(path("out.bin")));
    // A limit equal to the size is accepted, so the limit is inclusive.
    EXPECT_TRUE(reader.extract("ds1.nx1", out, 1000).ok());
    EXPECT_EQ(out, data);

    ASSERT_TRUE(reader.open(path("lying.zip")).ok());
    // Entry sizes come from the declared header value, not from the data.
    EXPECT_EQ(reader.findEntry("bomb")->size, 1000);
    // Even with no limit, output beyond the declared 1000 bytes is refused, so a lying size cannot
    // inflate without bound.
    EXPECT_EQ(reader.extract("bomb", out, ZipArchiveReader::NoLimit).error, ZipError::TooLarge);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(reader.extractToFile("bomb", path("out.bin"), ZipArchiveReader::NoLimit).error,
              ZipError::TooLarge);
    EXPECT_FALSE(QFile::exists(path("out.bin")));
    // Data ending before the declared size counts as damage, not as a size-limit error.
    EXPECT_EQ(reader.extract("short", out, ZipArchiveReader::NoLimit).error, ZipError::Damaged);
    EXPECT_TRUE(reader.extract("plain", out, ZipArchiveReader::NoLimit).ok());
    EXPECT_EQ(out, data);
}

TEST_F(ZipArchiveTest, ReadsForeignLayoutsThroughTheCentralDirectory)
{
    const QByteArray data = tableLikeData(5000, 9);
    // Junk starting with a data descriptor signature and then a local header signature, placed
    // between entries. It reads correctly only if entries are located through the central
    // directory's offsets rather than by scanning for signatures.
    const QByteArray junk = QByteArray::fromHex("504b0708") + QByteArray(12, '\x5a') +
                            QByteArray::fromHex("504b0304") + "junk";
    RawZipBuilder builder;
    // Encrypted without a data descriptor: the check byte is the CRC's high byte.
    using Entry = RawZipBuilder::Entry;
    builder.add(Entry("summary", "summary text").encrypted("secret").followedBy(junk))
        .add(Entry("ds1.nx1", data).deflated().encrypted("secret"))
        .add(
            Entry("ds2.nx1", data).deflated().encrypted("secret").withDescriptor().followedBy(junk))
        .add(Entry("comments", {}).encrypted("secret").followedBy(junk));
    ASSERT_TRUE(writeFile(path("foreign.zip"), builder.build()));

    ZipArchiveReader reader;
    reader.setPassword("secret");
    ASSERT_TRUE(reader.open(path("foreign.zip")).ok());
    ASSERT_EQ(reader.entries().size(), 4);
    const QList<Item> expected = {
        {"summary", "summary text"}, {"ds1.nx1", data}, {"ds2.nx1", data}, {"comments", {}}};
    for (const Item &item : expected) {
        EXPECT_TRUE(reader.findEntry(item.name)->encrypted);
        QByteArray out;
        const ZipResult result = reader.extract(item.name, out, ZipArchiveReader::NoLimit);
        EXPECT_TRUE(result.ok()) << item.name.toStdString() << ": " << result.message.toStdString();
        EXPECT_EQ(out, item.data);
    }
    // The password is matched byte for byte, so a change of case is wrong.
    reader.setPassword("Secret");
    QByteArray out;
    EXPECT_EQ(reader.extract("ds1.nx1", out, ZipArchiveReader::NoLimit).error,
              ZipError::WrongPassword);
}

TEST_F(ZipArchiveTest, ExtractToFileStreamsLargeEntries)
{
    const QByteArray big = tableLikeData(3 << 20, 13);
    ASSERT_TRUE(writeArchive(path("big.rcb"), {{"ds1.nx1", big}}, "pw").ok());
    ZipArchiveReader reader;
    reader.setPassword("pw");
    ASSERT_TRUE(reader.open(path("big.rcb")).ok());

    // An existing file at the destination is overwritten with the full 3 MiB entry.
    ASSERT_TRUE(writeFile(path("ds1.nx1"), "old content"));
    EXPECT_TRUE(reader.extractToFile("ds1.nx1", path("ds1.nx1"), ZipArchiveReader::NoLimit).ok());
    EXPECT_EQ(readFile(path("ds1.nx1")), big);

    const ZipResult result =
        reader.extractToFile("ds1.nx1", path("no-such-folder/ds1.nx1"), ZipArchiveReader::NoLimit);
    // A missing parent folder is an I/O error whose message names the folder.
    EXPECT_EQ(result.error, ZipError::Io);
    EXPECT_TRUE(result.message.contains("no-such-folder")) << result.message.toStdString();
}

TEST_F(ZipArchiveTest, ScratchExtractionLeavesNoPartialFile)
{
    const QByteArray big = tableLikeData(3 << 20, 17);
    ASSERT_TRUE(writeArchive(path("big.rcb"), {{"ds1.nx1", big}}, "pw").ok());
    ZipArchiveReader reader;
    ASSERT_TRUE(reader.open(path("big.rcb")).ok());

    reader.setPassword("wrong");
    // The wrong password is found only after decrypted data has been written, and the partly
    // written file must then be removed.
    EXPECT_EQ(reader.extractToScratchFile("ds1.nx1", path("ds1.nx1"), ZipArchiveReader::NoLimit)
                  .error,
              ZipError::WrongPassword);
    EXPECT_FALSE(QFile::exists(path("ds1.nx1"))) << "the partly written file is removed";
    reader.setPassword("pw");
    EXPECT_EQ(reader.extractToScratchFile("ds1.nx1", path("ds1.nx1"), 999).error,
              ZipError::TooLarge);
    EXPECT_FALSE(QFile::exists(path("ds1.nx1")));

    ASSERT_TRUE(
        reader.extractToScratchFile("ds1.nx1", path("ds1.nx1"), ZipArchiveReader::NoLimit).ok());
    EXPECT_EQ(readFile(path("ds1.nx1")), big);
    // A successful scratch extraction leaves only the archive and the output, with no temporary
    // file beside them.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), (QStringList{"big.rcb", "ds1.nx1"}))
        << "no temporary file beside it";
}

// Outside tools must read what we write, and we must read what they write.
class ZipInteropTest : public ZipArchiveTest
{
  protected:
    // Returns an empty string when the tool is not found, and each test then skips itself.
    static QString toolOrEmpty(const QString &name) { return ExternalTool::find(name); }
};

TEST_F(ZipInteropTest, UnzipExtractsOurEncryptedPackage)
{
    const QString unzip = toolOrEmpty("unzip");
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    const QList<Item> items = packageItems();
    // Setting 1 (fast deflate) with the UTF-8 non-ASCII password, which unzip gets back as the
    // same UTF-8 text.
    ASSERT_TRUE(writeArchive(path("ours.rcb"), items, NonAsciiPassword, 1).ok());
    const ExternalTool::Run run =
        ExternalTool::run(unzip, {"-q", "-o", "-P", QString::fromUtf8(NonAsciiPassword),
                                  path("ours.rcb"), "-d", path("out")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const Item &item : items)
        EXPECT_EQ(readFile(path("out/" + item.name)), item.data) << item.name.toStdString();
}

TEST_F(ZipInteropTest, ZipinfoShowsEncryptionAndDeflateOption)
{
    const QString zipinfo = toolOrEmpty("zipinfo");
    if (zipinfo.isEmpty())
        GTEST_SKIP() << "zipinfo is not installed";
    const QList<Item> items = packageItems();
    const qsizetype deflated =
        std::count_if(items.begin(), items.end(), [](const Item &i) { return !i.data.isEmpty(); });
    const QList<std::pair<int, QString>> cases = {{1, "fast"}, {2, "normal"}, {3, "maximum"}};
    for (const auto &[setting, option] : cases) {
        ASSERT_TRUE(writeArchive(path("ours.rcb"), items, "pw", setting).ok());
        const ExternalTool::Run run = ExternalTool::run(zipinfo, {"-v", path("ours.rcb")});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString text = QString::fromUtf8(run.out);
        // Counts every non-overlapping match of the pattern in zipinfo's verbose output.
        const auto count = [&text](const QString &pattern) {
            qsizetype matches = 0;
            for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext(); it.next())
                ++matches;
            return matches;
        };
        EXPECT_EQ(count(R"(file security status:\s+encrypted)"), items.size());
        EXPECT_EQ(count(R"(extended local header:\s+yes)"), items.size());
        // zipinfo's name for the deflate option must match the setting in every deflated entry.
        EXPECT_EQ(count(R"(compression sub-type \(deflation\):\s+)" + option), deflated)
            << option.toStdString();
        EXPECT_EQ(count(R"(compression method:\s+none \(stored\))"), items.size() - deflated);
    }
}

TEST_F(ZipInteropTest, PythonDecryptsEveryEntryOfOurPackage)
{
    const QString python = toolOrEmpty("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QList<Item> items = packageItems();
    ASSERT_TRUE(writeArchive(path("ours.rcb"), items, NonAsciiPassword, 3).ok());
    // Prints each entry's name, its flag bits masked with 9 (encrypted plus data descriptor) and a
    // SHA-256 of its decrypted data.
    const char *script = R"(
import hashlib, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        data = z.read(info, pwd=bytes.fromhex(sys.argv[2]))
        print(info.filename, info.flag_bits & 9, hashlib.sha256(data).hexdigest())
)";
    const ExternalTool::Run run = ExternalTool::run(
        python, {"-c", script, path("ours.rcb"), QString::fromLatin1(NonAsciiPassword.toHex())});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList expected;
    // Expected lines follow item order, since the script prints in archive order.
    for (const Item &item : items)
        expected << QStringLiteral("%1 9 %2").arg(
            item.name,
            QString::fromLatin1(
                QCryptographicHash::hash(item.data, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts), expected);
}

TEST_F(ZipInteropTest, ReadsInfoZipEncryptedArchive)
{
    const QString zip = toolOrEmpty("zip");
    if (zip.isEmpty())
        GTEST_SKIP() << "zip is not installed";
    const QList<Item> items = {{"summary", QByteArray("datasetid\r\n0\r\n").repeated(30)},
                               {"ds1.nx1", tableLikeData(40000, 17)},
                               {"comments", QByteArray()}};
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("in"));
    // -j stores bare file names without the "in/" folder, so names match the items.
    QStringList arguments = {"-q", "-j", "-P", "secret", path("infozip.rcb")};
    for (const Item &item : items) {
        ASSERT_TRUE(writeFile(path("in/" + item.name), item.data));
        arguments << path("in/" + item.name);
    }
    const ExternalTool::Run run = ExternalTool::run(zip, arguments);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    ZipArchiveReader reader;
    ASSERT_TRUE(reader.open(path("infozip.rcb")).ok());
    QByteArray out;
    // Reading without a password reports NeedsPassword, and a password differing only in case
    // reports WrongPassword.
    EXPECT_EQ(reader.extract("summary", out, ZipArchiveReader::NoLimit).error,
              ZipError::NeedsPassword);
    reader.setPassword("Secret");
    EXPECT_EQ(reader.extract("summary", out, ZipArchiveReader::NoLimit).error,
              ZipError::WrongPassword);
    reader.setPassword("secret");
    for (const Item &item : items) {
        EXPECT_TRUE(reader.findEntry(item.name)->encrypted);
        EXPECT_TRUE(reader.extract(item.name, out, ZipArchiveReader::NoLimit).ok());
        EXPECT_EQ(out, item.data) << item.name.toStdString();
    }
}

TEST_F(ZipInteropTest, ReadsPythonWrittenArchives)
{
    const QString python = toolOrEmpty("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // Written to a file (sizes in the local headers), to a pipe (bit 3, zero local sizes) and
    // in the ZIP64 form (64-bit sizes, offsets and counts, which the directory check reads).
    const char *script = R"(
import io, sys, zipfile
if len(sys.argv) > 2:
    zipfile.ZIP64_LIMIT = 10
    zipfile.ZIP_FILECOUNT_LIMIT = 1
target = open(sys.argv[1], 'wb') if sys.argv[1] != '-' else sys.stdout.buffer
with zipfile.ZipFile(target, 'w') as z:
    z.writestr('Summary', b'datasetid\r\n' * 40, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('ds1.nx1', bytes(range(256)) * 40, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('ds1.ini', b'[Common]\r\n', compress_type=zipfile.ZIP_STORED)
    z.writestr('comments', b'', compress_type=zipfile.ZIP_STORED)
)";
    const ExternalTool::Run toFile = ExternalTool::run(python, {"-c", script, path("py.zip")});
    ASSERT_TRUE(toFile.finished);
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    const ExternalTool::Run toPipe = ExternalTool::run(python, {"-c", script, "-"});
    ASSERT_TRUE(toPipe.finished);
    ASSERT_EQ(toPipe.exitCode, 0) << toPipe.err.toStdString();
    ASSERT_TRUE(writeFile(path("py-stream.zip"), toPipe.out));
    const ExternalTool::Run zip64 =
        ExternalTool::run(python, {"-c", script, path("py64.zip"), "zip64"});
    ASSERT_TRUE(zip64.finished);
    ASSERT_EQ(zip64.exitCode, 0) << zip64.err.toStdString();

    QByteArray table;
    for (int i = 0; i < 256; ++i)
        table.append(static_cast<char>(i));
    // Names are asked in other cases than stored ("summary" for "Summary", "DS1.INI" for
    // "ds1.ini") to exercise the case-insensitive lookup. The table of bytes 0 to 255 repeated 40
    // times matches the script's bytes(range(256)) * 40.
    const QList<Item> expected = {{"summary", QByteArray("datasetid\r\n").repeated(40)},
                                  {"ds1.nx1", table.repeated(40)},
                                  {"DS1.INI", "[Common]\r\n"},
                                  {"comments", {}}};
    for (const char *file : {"py.zip", "py-stream.zip", "py64.zip"}) {
        SCOPED_TRACE(file);
        ZipArchiveReader reader;
        ASSERT_TRUE(reader.open(path(file)).ok());
        for (const Item &item : expected) {
            QByteArray out;
            const ZipResult result = reader.extract(item.name, out, ZipArchiveReader::NoLimit);
            EXPECT_TRUE(result.ok())
                << item.name.toStdString() << ": " << result.message.toStdString();
            EXPECT_EQ(out, item.data) << item.name.toStdString();
        }
    }
}

} // namespace

// Both encryption forms, read by our reader and by the archivers people use.

#include "packages/zip_archive_reader.h"
#include "packages/zip_archive_writer.h"
#include "support/cli_harness.h"
#include "support/external_tool.h"
#include "support/zip_layout.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;
using test::ExternalTool;

namespace
{

// The password contains a non-ASCII letter and is kept as UTF-8 bytes. The tool test turns it back
// into a QString for the command line.
const QByteArray kPassword = QString::fromUtf8("s\u00e9same 42").toUtf8();
// The line is 37 bytes, so 200 copies give 7400 bytes of repetitive text, which is why the summary
// entry is expected to be deflated (method 8).
const QByteArray kText = QByteArray("a line of text that compresses well\r\n").repeated(200);

class ZipEncryptionTest : public ::testing::Test
{
  protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A fresh archive gets three entries in a fixed order: summary, empty (no data) and ds1.nx1
    // (5000 equal bytes). The tests index layout entries by that order. Failures are recorded
    // without stopping, and the path is returned either way.
    QString write(const QString &name, ZipEncryption encryption)
    {
        ZipArchiveWriter zip;
        EXPECT_TRUE(zip.create(path(name), kPassword, 2, encryption).ok());
        EXPECT_TRUE(zip.addData("summary", kText).ok());
        EXPECT_TRUE(zip.addData("empty", {}).ok());
        EXPECT_TRUE(zip.addData("ds1.nx1", QByteArray(5000, '\x7f')).ok());
        const ZipResult closed = zip.close();
        EXPECT_TRUE(closed.ok()) << closed.message.toStdString();
        return path(name);
    }

    // It lives as long as the fixture, so every file a test writes is removed when that test ends.
    QTemporaryDir m_dir;
};

TEST_F(ZipEncryptionTest, BothFormsReadBackOnlyWithThePassword)
{
    // ZIP method 99 marks an AES entry; the compatible form keeps deflate (8) or store (0).
    const std::pair<ZipEncryption, quint16> cases[] = {{ZipEncryption::Compatible, 8},
                                                       {ZipEncryption::Aes256, 99}};
    for (const auto &[encryption, method] : cases) {
        // The enum value in the file name gives each encryption form its own file.
        const QString file = write(QString("f%1.zip").arg(int(encryption)), encryption);
        QFile raw(file);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const auto layout = test::ZipLayout::parse(raw.readAll());
        ASSERT_TRUE(layout.has_value());
        ASSERT_EQ(layout->entries.size(), 3);
        EXPECT_EQ(layout->entries[0].method, method);
        // Bit 0 of the general-purpose flags is the ZIP encrypted flag.
        EXPECT_TRUE(layout->entries[0].flags & 1);
        // The content is not in the file in the clear.
        EXPECT_FALSE(raw.seek(0) && raw.readAll().contains("compresses well"));

        ZipArchiveReader reader;
        ASSERT_TRUE(reader.open(file).ok());
        QByteArray out;
        // These calls run in order on one reader: with no password the result is NeedsPassword,
        // with a wrong one WrongPassword, and only the right one succeeds.
        EXPECT_EQ(reader.extract("summary", out, ZipArchiveReader::NoLimit).error,
                  ZipError::NeedsPassword);
        reader.setPassword("wrong");
        EXPECT_EQ(reader.extract("summary", out, ZipArchiveReader::NoLimit).error,
                  ZipError::WrongPassword);
        reader.setPassword(kPassword);
        ASSERT_TRUE(reader.extract("summary", out, ZipArchiveReader::NoLimit).ok());
        EXPECT_EQ(out, kText);
        // out still holds the summary text here, so an empty result shows that extract replaces
        // the buffer rather than appending to it.
        ASSERT_TRUE(reader.extract("empty", out, ZipArchiveReader::NoLimit).ok());
        EXPECT_TRUE(out.isEmpty());
        ASSERT_TRUE(reader.extract("ds1.nx1", out, ZipArchiveReader::NoLimit).ok());
        EXPECT_EQ(out, QByteArray(5000, '\x7f'));
    }
}

TEST_F(ZipEncryptionTest, SevenZipTestsTheStrongFormCleanAndUnzipTheCompatibleOne)
{
    const QString sevenZip = ExternalTool::find("7z");
    const QString unzip = ExternalTool::find("unzip");
    if (sevenZip.isEmpty() || unzip.isEmpty())
        GTEST_SKIP() << "7z (p7zip-full) or unzip is not installed";
    const QString password = QString::fromUtf8(kPassword);

    const QString strong = write("strong.rcb", ZipEncryption::Aes256);
    ExternalTool::Run run = ExternalTool::run(sevenZip, {"t", "-p" + password, strong});
    EXPECT_EQ(run.exitCode, 0) << run.out.constData() << run.err.constData();
    EXPECT_TRUE(run.out.contains("Everything is Ok")) << run.out.constData();
    run = ExternalTool::run(sevenZip, {"l", "-slt", "-p" + password, strong});
    // Exactly two of the three entries must be listed as AES-256 with deflate, so one entry is
    // expected to be reported otherwise.
    EXPECT_EQ(run.out.count("Method = AES-256 Deflate"), 2) << run.out.constData();
    run = ExternalTool::run(sevenZip, {"t", "-pwrong", strong});
    EXPECT_NE(run.exitCode, 0);

    const QString compatible = write("compatible.rcb", ZipEncryption::Compatible);
    // The compatible form must pass unzip's test and also 7z's test with the same password.
    run = ExternalTool::run(unzip, {"-t", "-P", password, compatible});
    EXPECT_EQ(run.exitCode, 0) << run.out.constData() << run.err.constData();
    EXPECT_TRUE(run.out.contains("No errors detected")) << run.out.constData();
    run = ExternalTool::run(sevenZip, {"t", "-p" + password, compatible});
    EXPECT_EQ(run.exitCode, 0) << run.out.constData();
}

TEST_F(ZipEncryptionTest, AStrongEntryWhoseDataOrAuthenticationCodeChangedIsRefused)
{
    const QString file = write("strong.zip", ZipEncryption::Aes256);
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray good = raw.readAll();
    const auto layout = test::ZipLayout::parse(good);
    ASSERT_TRUE(layout.has_value());
    const QString sevenZip = ExternalTool::find("7z");

    constexpr int kHeaderBytes = 16 + 2; // AES-256 salt and password check value
    for (const auto &entry : layout->entries) {
        // With data at offset D and C compressed bytes, the flips hit D + C - 1 and, for non-empty
        // entries, D + 19, the second byte after the 18 header bytes. The empty entry therefore
        // gets one flip and the others two.
        const qint64 end = entry.dataOffset + entry.compressedSize;
        // The last byte of the authentication code; for entries with data, one data byte too.
        QList<qint64> flips{end - 1};
        if (entry.size > 0)
            flips.append(entry.dataOffset + kHeaderBytes + 1);
        for (const qint64 at : flips) {
            const QString name = QString::fromUtf8(entry.name);
            SCOPED_TRACE(name.toStdString() + " byte " + std::to_string(at - entry.dataOffset));
            QByteArray bad = good;
            // XOR with 0x01 changes a single bit, the smallest change the check must still catch.
            bad[at] = char(bad[at] ^ 0x01);
            const QString badFile = path("bad.zip");
            QFile out(badFile);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bad);
            out.close();

            ZipArchiveReader reader;
            // Only entry bytes changed and the directory is intact, so opening still succeeds; the
            // damage must show up at extraction.
            ASSERT_TRUE(reader.open(badFile).ok());
            reader.setPassword(kPassword);
            QByteArray content;
            const ZipResult extracted = reader.extract(name, content, ZipArchiveReader::NoLimit);
            EXPECT_FALSE(extracted.ok());
            EXPECT_EQ(extracted.message.toStdString(),
                      QStringLiteral("The entry \"%1\" failed its authentication check: it was "
                                     "changed or damaged after it was written, or the password "
                                     "is wrong.")
                          .arg(name)
                          .toStdString());
            // A failed check must leave no partial content in memory, and neither file extraction
            // may leave the target behind.
            EXPECT_TRUE(content.isEmpty());
            const QString target = path("out.bin");
            EXPECT_FALSE(reader.extractToFile(name, target, ZipArchiveReader::NoLimit).ok());
            EXPECT_FALSE(reader.extractToScratchFile(name, target, ZipArchiveReader::NoLimit).ok());
            EXPECT_FALSE(QFile::exists(target));
            // A failure on one entry must not affect the reader: each untouched entry still
            // extracts afterwards.
            for (const auto &other : layout->entries) {
                if (other.name != entry.name) {
                    EXPECT_TRUE(reader
                                    .extract(QString::fromUtf8(other.name), content,
                                             ZipArchiveReader::NoLimit)
                                    .ok())
                        << "the untouched entry " << other.name.constData();
                }
            }
            // 7z is optional here; without it only our reader is checked.
            if (!sevenZip.isEmpty()) {
                const ExternalTool::Run run = ExternalTool::run(
                    sevenZip, {"t", "-p" + QString::fromUtf8(kPassword), badFile});
                EXPECT_NE(run.exitCode, 0) << "7z agrees that the entry is damaged";
            }
        }
    }
}

} // namespace

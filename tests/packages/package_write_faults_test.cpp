#include "packages/package_reader.h"
#include "packages/package_writer.h"
#include "packages/table_store.h"
#include "support/file_size_limit.h"
#include "support/scoped_temp_path.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <fcntl.h>
#include <unistd.h>

using namespace rowcrate;
using rowcrate::test::FileSizeLimit;
using rowcrate::test::ScopedTempPath;

namespace
{

/// A table whose file and whose compressed entry are both about 20 KB (random bytes do not
/// shrink), so a size limit can stop the writer in the table copy, in a text entry or in the
/// archive itself.
MemoryTable incompressibleTable(quint32 seed, int rows = 4)
{
    MemoryTable t;
    t.setFields({FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc),
                 FieldDef::of("name", FieldType::WideString, 20), FieldDef::of("data", FieldType::Blob)});
    QRandomGenerator random(seed);
    for (int r = 0; r < rows; ++r) {
        QByteArray bytes(5000, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        const qsizetype row = t.appendRow();
        t.setText(row, 1, QStringLiteral("row %1").arg(r));
        t.setBytes(row, 2, bytes);
    }
    return t;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A size-limited tmpfs at a folder, for as long as it lives; mounted() is false where the
/// machine does not allow it (no root, no mount rights).
class SmallTmpfs
{
  public:
    SmallTmpfs(const QString &folder, const char *options) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = mount("tmpfs", m_folder.constData(), "tmpfs", 0, options) == 0;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

  private:
    QByteArray m_folder;
    bool m_mounted = false;
};

qint64 freeBytes(const QString &folder)
{
    struct statvfs info = {};
    return statvfs(QFile::encodeName(folder).constData(), &info) == 0
               ? qint64(info.f_bavail) * qint64(info.f_frsize)
               : -1;
}

/// Takes all but `left` bytes of the file system's free space.
bool fillDisk(const QString &path, qint64 left)
{
    QFile::remove(path);
    const qint64 take = freeBytes(QFileInfo(path).path()) - left;
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    const bool filled = take <= 0 || posix_fallocate(fd, 0, take) == 0;
    ::close(fd);
    return filled;
}

} // namespace

// Every byte offset (in steps of 64) at which a write can fail, in any file the writer touches:
// the existing package stays byte for byte, and no temporary file is left in the target's folder
// or in the temporary folder.
TEST(PackageWriteFaults, AnInterruptedWriteLeavesTheOldPackageAndNoTemporaryFile)
{
    QTemporaryDir work;
    const QString target = QDir(work.path()).filePath("out/out.rcb");
    const QString temp = QDir(work.path()).filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    ASSERT_TRUE(QDir().mkpath(temp));
    const ScopedTempPath tempPath(temp);
    auto store = TableStore::create();
    ASSERT_TRUE(store);

    const MemoryTable previous = incompressibleTable(1);
    const MemoryTable next = incompressibleTable(2);
    std::vector<PackageDataSetInput> inputs(1);
    PackageWriteOptions options;
    options.outputPath = target;
    options.comments = QStringLiteral("comments");
    inputs[0].table = &previous;
    ASSERT_TRUE(PackageWriter().write(inputs, options, *store, {}).success);
    const QByteArray old = fileBytes(target);
    ASSERT_FALSE(old.isEmpty());
    const QString storeFolder = QFileInfo(store->tableFolder()).fileName();

    // Two tables make the archive larger than either table file, so a limit can pass the table
    // copies and still stop the archive.
    inputs.resize(2);
    inputs[0].table = &next;
    inputs[0].layoutIni = QByteArray("[Common]\r\nColumnsCount=3\r\n");
    inputs[0].cellNotes = {{1, 1, QStringLiteral("a note")}};
    inputs[1].table = &next;
    QSet<QString> failedAt; // the last step logged before each failure
    QSet<QString> errors; // the first error logged by each failure
    bool complete = false;
    for (rlim_t limit = 0; limit < 256 * 1024 && !complete; limit += 64) {
        QStringList log;
        PackageWriter::Result result;
        {
            const FileSizeLimit limited(limit);
            ASSERT_TRUE(limited.active());
            result = PackageWriter().write(inputs, options, *store,
                                           [&](const QString &line) { log << line; });
        }
        const bool tableLost = log.filter(QStringLiteral("  error: ")).size() > 0;
        EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"out.rcb"})
            << "limit " << limit;
        EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{storeFolder})
            << "limit " << limit;
        if (!result.success) {
            EXPECT_EQ(fileBytes(target), old) << "limit " << limit << ": " << log.join('|').toStdString();
            QStringList steps = log;
            steps.removeIf([](const QString &line) { return line.startsWith("  error: "); });
            failedAt.insert(steps.value(steps.size() - 1));
            errors.insert(log.filter(QStringLiteral("  error: ")).value(0));
            continue;
        }
        // A disk that fails in the table copy stops the write: a package that reports
        // success holds every table.
        EXPECT_FALSE(tableLost) << "limit " << limit << ": " << log.join('|').toStdString();
        complete = true;
    }
    ASSERT_TRUE(complete) << "the sweep ends with a written package";
    auto readStore = TableStore::create();
    PackageReader::Extras extras;
    std::vector<qsizetype> rows;
    PackageReader::Callbacks callbacks;
    callbacks.dataSetRead = [&](PackageDataSet &ds) {
        rows.push_back(ds.table.rowCount());
        return true;
    };
    ASSERT_TRUE(PackageReader().read(target, {}, *readStore, callbacks, extras).ok());
    EXPECT_EQ(rows, (std::vector<qsizetype>{4, 4}));
    EXPECT_TRUE(failedAt.contains("saving comments...")) << "the archive itself was interrupted";
    EXPECT_TRUE(failedAt.contains("saving notes...") || failedAt.contains("creating data set 1..."))
        << "the text entries were interrupted";
    const bool tableCopyStopped = std::any_of(errors.begin(), errors.end(), [](const QString &e) {
        return !e.startsWith(QStringLiteral("  error: Writing the archive failed"));
    });
    EXPECT_TRUE(tableCopyStopped) << "a table copy was interrupted";
}

// The same on a real full disk: a 512 KiB tmpfs holding the package, the temporary folder and the
// table folder, filled up to leave 0, 4, 8 ... KiB free until the write succeeds.
TEST(PackageWriteFaults, AFullDiskLeavesTheOldPackageAndNoTemporaryFile)
{
    QTemporaryDir work;
    const QString disk = QDir(work.path()).filePath("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    const SmallTmpfs tmpfs(disk, "size=512k,mode=0700");
    if (!tmpfs.mounted())
        GTEST_SKIP() << "this machine does not allow mounting a tmpfs";
    const QString temp = QDir(disk).filePath("tmp");
    const QString target = QDir(disk).filePath("out/out.rcb");
    const QString filler = QDir(disk).filePath("filler");
    ASSERT_TRUE(QDir().mkpath(temp));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    const ScopedTempPath tempPath(temp);
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    const QString storeFolder = QFileInfo(store->tableFolder()).fileName();

    const MemoryTable previous = incompressibleTable(1);
    const MemoryTable next = incompressibleTable(2);
    std::vector<PackageDataSetInput> inputs(1);
    PackageWriteOptions options;
    options.outputPath = target;
    inputs[0].table = &previous;
    ASSERT_TRUE(PackageWriter().write(inputs, options, *store, {}).success);
    const QByteArray old = fileBytes(target);

    inputs[0].table = &next;
    int failures = 0;
    bool complete = false;
    for (qint64 left = 0; left <= 256 * 1024 && !complete; left += 4096) {
        ASSERT_TRUE(fillDisk(filler, left));
        QStringList log;
        const PackageWriter::Result result =
            PackageWriter().write(inputs, options, *store, [&](const QString &line) { log << line; });
        ASSERT_TRUE(QFile::remove(filler));
        EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"out.rcb"})
            << "free " << left;
        EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{storeFolder})
            << "free " << left;
        if (!result.success) {
            ++failures;
            EXPECT_EQ(fileBytes(target), old) << "free " << left << ": " << log.join('|').toStdString();
            continue;
        }
        EXPECT_TRUE(log.filter(QStringLiteral("  error: ")).isEmpty())
            << "free " << left << ": " << log.join('|').toStdString();
        complete = true;
    }
    EXPECT_TRUE(complete);
    EXPECT_GT(failures, 0) << "the disk was full for some runs";
}

// Rows a table refuses are not a disk fault: that data set goes without its table file, is
// logged, and the rest of the package is written.
TEST(PackageWriteFaults, RowsTheTableRefusesLeaveOnlyThatDataSetWithoutItsTable)
{
    QTemporaryDir work;
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    MemoryTable refused;
    FieldDef name = FieldDef::of("name", FieldType::String, 10);
    name.required = true;
    refused.setFields({name});
    refused.appendRow(); // NULL in a required field
    const MemoryTable good = incompressibleTable(3);
    std::vector<PackageDataSetInput> inputs(2);
    inputs[0].table = &refused;
    inputs[1].table = &good;
    PackageWriteOptions options;
    options.outputPath = QDir(work.path()).filePath("two.rcb");
    QStringList log;
    const auto result =
        PackageWriter().write(inputs, options, *store, [&](const QString &line) { log << line; });
    ASSERT_TRUE(result.success) << result.errorText.toStdString();
    ASSERT_EQ(log.filter(QStringLiteral("  error: ")).size(), 1) << log.join('|').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("  error: ")).first().contains("NOT NULL"));

    auto readStore = TableStore::create();
    PackageReader::Extras extras;
    std::vector<std::pair<int, qsizetype>> read; // position, rows (-1 without a table)
    PackageReader::Callbacks callbacks;
    callbacks.dataSetRead = [&](PackageDataSet &ds) {
        read.emplace_back(ds.position, ds.hasTable ? ds.table.rowCount() : -1);
        return true;
    };
    ASSERT_TRUE(PackageReader().read(options.outputPath, {}, *readStore, callbacks, extras).ok());
    const std::vector<std::pair<int, qsizetype>> expected{{0, -1}, {1, 4}};
    EXPECT_EQ(read, expected);
}

// A progress that says stop, while the rows are copied or while the large table files are
// compressed, ends the write as cancelled and leaves the file it would have replaced.
TEST(PackageWriteFaults, AProgressStopWhileCopyingOrCompressingLeavesTheOldPackage)
{
    QTemporaryDir work;
    const QString target = QDir(work.path()).filePath("out.rcb");
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    // Over a MiB of table file: compressed in parallel, with progress.
    const MemoryTable big = incompressibleTable(7, 300);
    std::vector<PackageDataSetInput> inputs(2);
    inputs[0].table = &big;
    inputs[1].table = &big;
    PackageWriteOptions options;
    options.outputPath = target;
    ASSERT_TRUE(PackageWriter().write(inputs, options, *store, {}).success);
    const QByteArray old = fileBytes(target);

    std::vector<std::pair<qint64, qint64>> copied;
    options.copyProgress = [&](qint64 done, qint64 total) {
        copied.emplace_back(done, total);
        return copied.size() < 2;
    };
    QStringList log;
    const PackageWriter::Result stoppedCopying =
        PackageWriter().write(inputs, options, *store, [&](const QString &m) { log << m; });
    EXPECT_FALSE(stoppedCopying.success);
    EXPECT_TRUE(stoppedCopying.cancelled);
    EXPECT_EQ(log.value(log.size() - 1), "export cancelled");
    const qint64 rows = big.rowCount();
    EXPECT_EQ(copied,
              (std::vector<std::pair<qint64, qint64>>{{rows, 2 * rows}, {2 * rows, 2 * rows}}));
    EXPECT_EQ(fileBytes(target), old);

    options.copyProgress = {};
    int compressing = 0;
    options.progress = [&](qint64 done, qint64 total) {
        EXPECT_LE(done, total);
        return ++compressing < 2;
    };
    const PackageWriter::Result stoppedCompressing =
        PackageWriter().write(inputs, options, *store, {});
    EXPECT_TRUE(stoppedCompressing.cancelled);
    EXPECT_EQ(compressing, 2);
    EXPECT_EQ(fileBytes(target), old);
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.rcb"});
}

// A run told to stop (the command-line tool's signal) once the package is written leaves the
// file it would have replaced.
TEST(PackageWriteFaults, AStopBeforeThePackageTakesItsPlaceLeavesTheOldOne)
{
    QTemporaryDir work;
    const QString target = QDir(work.path()).filePath("out.rcb");
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    const MemoryTable table = incompressibleTable(3);
    std::vector<PackageDataSetInput> inputs(1);
    inputs[0].table = &table;
    PackageWriteOptions options;
    options.outputPath = target;
    ASSERT_TRUE(PackageWriter().write(inputs, options, *store, {}).success);
    const QByteArray old = fileBytes(target);

    int asked = 0;
    options.stopRequested = [&asked] { return ++asked > 0; };
    options.comments = QStringLiteral("a different package");
    EXPECT_FALSE(PackageWriter().write(inputs, options, *store, {}).success);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fileBytes(target), old);
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.rcb"});
}

/*
 * Checks PendingFile, which prepares a replacement for a target file beside it and changes the
 * target only on commit. Each test works in a fresh QTemporaryDir and inspects it with the support
 * helpers putBytes, bytesOf and entriesOf, so any leftover temporary file shows up as an extra
 * entry. Two ways of writing are covered: open() gives a device to write through, while reserve()
 * only claims a name that another writer fills by path. The tests also check that discard,
 * destruction and a failed commit leave the old file alone, that permissions and symbolic links
 * survive, and that errors name the path.
 */
#include "core/pending_file.h"

#include "support/file_size_limit.h"
#include "support/folder_state.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Keeps only the permission bits, so a result compares directly with 0640; ~0u from a failed stat
// equals no such value and makes the comparison fail.
unsigned modeOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return ~0u;
    return info.st_mode & 0777;
}

class PendingFileTest : public ::testing::Test
{
  protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    // Each test gets its own empty folder, so the entry lists below see only what that test made.
    QTemporaryDir dir;
};

TEST_F(PendingFileTest, TheTargetChangesOnlyOnCommit)
{
    const QString target = path(QStringLiteral("keep.txt"));
    ASSERT_TRUE(putBytes(target, "old bytes"));
    // Owner read-write plus group read is mode 0640, which the committed file is expected to carry
    // over.
    ASSERT_TRUE(
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    PendingFile file(target);
    ASSERT_TRUE(file.open()) << file.errorString().toStdString();
    // The new content is longer than the old, so a partial overwrite of the target in place would
    // show in bytesOf.
    file.device()->write("new bytes, longer than the old ones");
    ASSERT_TRUE(file.device()->flush());
    EXPECT_EQ(bytesOf(target), "old bytes") << "written beside the target";
    EXPECT_EQ(QFileInfo(file.path()).absolutePath(), QFileInfo(target).absolutePath());
    // Two entries: the untouched target and the pending file beside it.
    EXPECT_EQ(entriesOf(dir.path()).size(), 2);

    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_TRUE(file.isCommitted());
    EXPECT_EQ(bytesOf(target), "new bytes, longer than the old ones");
    // After commit the folder holds only the target; the pending file's name no longer exists.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"keep.txt"});
    EXPECT_EQ(modeOf(target), 0640u) << "the replacing file keeps the replaced file's permissions";
}

TEST_F(PendingFileTest, DiscardedOrDestroyedItLeavesTheOldFileAndNothingElse)
{
    const QString target = path(QStringLiteral("keep.xlsx"));
    ASSERT_TRUE(putBytes(target, "old"));
    {
        // Leaving this scope destroys the PendingFile without a commit, so the 100000 bytes must
        // never reach the target.
        PendingFile dropped(target);
        ASSERT_TRUE(dropped.open());
        dropped.device()->write(QByteArray(100000, 'x'));
    }
    {
        PendingFile reserved(target);
        ASSERT_TRUE(reserved.reserve());
        // reserve() gives no device, so the content is written by path, as another writer would.
        ASSERT_TRUE(putBytes(reserved.path(), "written by name"));
        reserved.discard();
        // After discard the reserved file is gone, so commit has nothing to move and returns
        // false.
        EXPECT_FALSE(reserved.commit()) << "nothing left to commit";
    }
    EXPECT_EQ(bytesOf(target), "old");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"keep.xlsx"});
}

TEST_F(PendingFileTest, AWriterThatOpensByNameReplacesTheTargetOnCommit)
{
    const QString target = path(QStringLiteral("book.xlsx"));
    PendingFile file(target);
    ASSERT_TRUE(file.reserve());
    EXPECT_EQ(file.device(), nullptr);
    EXPECT_TRUE(QFileInfo(file.path()).isFile()) << "the name is taken at once";
    // The target does not exist yet, so this case also covers creating a new file.
    EXPECT_FALSE(QFileInfo::exists(target));
    // A library may write the file anew and even rename its own file over the name.
    const QString own = path(QStringLiteral("library-own"));
    ASSERT_TRUE(putBytes(own, "archive"));
    // From here the reserved name refers to a different file than the one reserve() created, and
    // commit must still take whatever is at that name.
    ASSERT_TRUE(QFile::remove(file.path()));
    ASSERT_TRUE(QFile::rename(own, file.path()));
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(bytesOf(target), "archive");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"book.xlsx"});

    // A new file gets the permissions a new file gets under the process's umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // umask can only be read by setting it, so it is set to 0 and put back at once; with a mask of
    // 022 the expected mode is 0666 & ~022 = 0644.
    EXPECT_EQ(modeOf(target), 0666 & ~mask);
}

TEST_F(PendingFileTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const QString target = path(QStringLiteral("keep.txt"));
    const QByteArray old(10000, 'o');
    ASSERT_TRUE(putBytes(target, old));
    PendingFile file(target);
    ASSERT_TRUE(file.open());
    {
        // The test relies on this limit stopping files from growing past 4096 bytes while it
        // lives, so 65536 bytes cannot all land.
        const FileSizeLimit full(4096);
        ASSERT_TRUE(full.active());
        file.device()->write(QByteArray(64 * 1024, 'n'));
        // Commit runs inside the scope so the failure happens while the limit still holds.
        EXPECT_FALSE(file.commit());
    }
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_TRUE(file.errorString().contains(target)) << file.errorString().toStdString();
    EXPECT_EQ(bytesOf(target), old);
    // The failed commit leaves no temporary file behind.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"keep.txt"});
}

TEST_F(PendingFileTest, ALinkStaysALinkToTheReplacedFile)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = path(QStringLiteral("real/data.txt"));
    const QString link = path(QStringLiteral("link.txt"));
    ASSERT_TRUE(putBytes(real, "old"));
    // The link and the real file sit in different folders, so a rename done in the link's folder
    // cannot reach the real file by accident.
    ASSERT_TRUE(QFile::link(real, link));
    PendingFile file(link);
    ASSERT_TRUE(file.open());
    file.device()->write("new");
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    // The link is still a link and the new bytes are in the file it points to.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(real), "new");
}

TEST_F(PendingFileTest, WhatCannotBeWrittenThereIsReportedWithTheName)
{
    const QString folder = path(QStringLiteral("folder"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    PendingFile onFolder(folder);
    EXPECT_FALSE(onFolder.open());
    EXPECT_TRUE(onFolder.errorString().contains(folder));

    const QString missing = path(QStringLiteral("no/such/out.txt"));
    PendingFile inMissingFolder(missing);
    EXPECT_FALSE(inMissingFolder.reserve());
    EXPECT_TRUE(inMissingFolder.errorString().contains(missing));
    // Only the folder made above remains: neither failed attempt left a file.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"folder"});
}

} // namespace

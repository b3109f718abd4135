/*
 * Tests the temporary-file helpers: TempFiles creates uniquely named files and table folders,
 * TempFileList deletes a set of files, and ScopedTempFile deletes one file when it goes out of
 * scope. Each test works in its own QTemporaryDir; the one call without a folder lands in the
 * system temporary folder and is handed to a ScopedTempFile so it is removed afterwards.
 * Permission checks mask with kGroupAndOther to require that nobody but the owner may read, write
 * or enter what is created.
 */
#include "core/scoped_temp_file.h"
#include "core/temp_file_list.h"
#include "core/temp_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using rowcrate::ScopedTempFile;
using rowcrate::TempFileList;
using rowcrate::TempFiles;

namespace
{

// Every group and other bit; a masked result of 0 means access for the owner only.
constexpr auto kGroupAndOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                QFileDevice::WriteOther | QFileDevice::ExeOther;

void touch(const QString &path)
{
    QFile file(path);
    // Opening write-only creates an empty file, closed when file goes out of scope; a failed
    // ASSERT here ends only touch, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST(TempFiles, CreatesUniqueEmptyPrivateHexFiles)
{
    QTemporaryDir dir;
    // Eight upper-case hex digits then .tmp, for example 1A2B3C4D.tmp.
    const QRegularExpression pattern(QStringLiteral("^[0-9A-F]{8}\\.tmp$"));
    QSet<QString> names;
    for (int i = 0; i < 50; ++i) {
        const QString path = TempFiles::createTempFile(dir.path());
        ASSERT_FALSE(path.isEmpty());
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_TRUE(pattern.match(info.fileName()).hasMatch()) << path.toStdString();
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.permissions() & kGroupAndOther, 0);
        names.insert(path);
    }
    // Fifty distinct paths from fifty calls: no name was handed out twice.
    EXPECT_EQ(names.size(), 50);

    const QString inSystemTemp = TempFiles::createTempFile();
    ScopedTempFile cleanup(inSystemTemp);
    EXPECT_EQ(QFileInfo(inSystemTemp).absolutePath(), QDir(QDir::tempPath()).absolutePath());

    QString error;
    // A missing parent folder gives an empty path and fills error.
    EXPECT_TRUE(
        TempFiles::createTempFile(dir.filePath(QStringLiteral("no/such")), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(TempFiles, TableFolderIsBracedUpperCaseGuidWithOwnerOnlyAccess)
{
    QTemporaryDir dir;
    const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString first = TempFiles::createTableFolder(dir.path());
    const QString second = TempFiles::createTableFolder(dir.path());
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);

    const QFileInfo info(first);
    EXPECT_TRUE(guid.match(info.fileName()).hasMatch()) << first.toStdString();
    EXPECT_EQ(info.absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.permissions() & kGroupAndOther, 0);
    // The owner must be able to enter the folder and create files in it.
    EXPECT_TRUE(info.permissions() & QFileDevice::ExeOwner);
    EXPECT_TRUE(info.permissions() & QFileDevice::WriteOwner);
}

TEST(TempFileList, CleanupDeletesListedFilesAndTheirBaseNamesIgnoringErrors)
{
    QTemporaryDir dir;
    // base is never added to the list; the test expects it to go when opened, named base plus an
    // extension, is deleted.
    const QString base = dir.filePath(QStringLiteral("1A2B3C4D.tmp"));
    const QString opened = base + QStringLiteral(".png");
    // The dot here belongs to a folder name, and the file inside has no extension of its own.
    const QString dottedFolder = dir.filePath(QStringLiteral("cell.data"));
    ASSERT_TRUE(QDir().mkdir(dottedFolder));
    const QString noExtension = dottedFolder + QStringLiteral("/plain");
    const QString unrelated = dir.filePath(QStringLiteral("keep.txt"));
    for (const QString &path : {base, opened, noExtension, unrelated})
        touch(path);

    {
        TempFileList list;
        list.addTempFile(dir.filePath(QStringLiteral("already-gone.bin"))); // error is ignored
        list.addTempFile(opened);
        list.addTempFile(noExtension);
        // cleanup empties the list, so the same list can be filled again.
        list.cleanup();
        EXPECT_TRUE(list.fileNames().isEmpty());

        touch(opened);
        list.addTempFile(opened); // the destructor cleans up what is left
    }
    // Gone although only opened was listed.
    EXPECT_FALSE(QFile::exists(base));
    EXPECT_FALSE(QFile::exists(opened));
    EXPECT_FALSE(QFile::exists(noExtension));
    EXPECT_TRUE(QFileInfo(dottedFolder).isDir()); // not mistaken for "name less extension"
    EXPECT_TRUE(QFile::exists(unrelated));
}

TEST(ScopedTempFile, DeletesOnScopeExitUnlessReleased)
{
    QTemporaryDir dir;
    const QString owned = dir.filePath(QStringLiteral("owned"));
    const QString released = dir.filePath(QStringLiteral("released"));
    touch(owned);
    touch(released);
    {
        ScopedTempFile a(owned);
        // The path passes to moved, which deletes owned at scope exit.
        ScopedTempFile moved(std::move(a));
        ScopedTempFile b(released);
        // release hands back the path and gives up the deletion.
        EXPECT_EQ(b.release(), released);
        EXPECT_TRUE(QFile::exists(owned));
    }
    EXPECT_FALSE(QFile::exists(owned));
    EXPECT_TRUE(QFile::exists(released));
}

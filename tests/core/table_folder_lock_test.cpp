/*
 * Tests how TableFolderLock marks a table folder and how removeAbandoned clears folders left by
 * runs that ended. abandonedFolder fakes a crashed run's folder: a marker with a chosen
 * modification time and a table file, with no lock held. The first test puts one such folder
 * beside others that each break one rule and a live claimed folder, then releases the lock and
 * sees the live folder go too. The second points TMPDIR at a temporary folder so
 * TableStore::create puts its folder there, and checks that the marker lives and dies with the
 * store.
 */
#include "core/table_folder_lock.h"
#include "core/temp_files.h"
#include "packages/table_store.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

/// A table folder in `parent` marked as a run's that is no longer there: the marker exists
/// but no process holds its lock (what a crash or SIGKILL leaves).
QString abandonedFolder(const QString &parent, const QString &name, const QDateTime &marked)
{
    const QString folder = QDir(parent).filePath(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    QFile marker(QDir(folder).filePath(QLatin1String(TableFolderLock::kMarkerName)));
    EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // setFileTime needs an open file, so the marker is reopened after the first open created it.
    EXPECT_TRUE(marker.open(QIODevice::ReadWrite));
    EXPECT_TRUE(marker.setFileTime(marked, QFileDevice::FileModificationTime));
    // A table file inside shows that removal takes a whole folder, contents included.
    QFile table(QDir(folder).filePath("ds1.nx1"));
    EXPECT_TRUE(table.open(QIODevice::WriteOnly));
    return folder;
}

} // namespace

// Only folders this program made (named by a GUID, marked), whose run has ended (the lock is
// free) and which are older than the running process are removed.
TEST(TableFolderLock, OnlyAbandonedFoldersOfThisProgramAreRemoved)
{
    QTemporaryDir parent;
    const QDateTime started = QDateTime::currentDateTime();
    const QDateTime earlier = started.addSecs(-3600);
    const QString guid = QStringLiteral("{0F0E0D0C-0B0A-0908-0706-050403020100}");
    const QString crashed = abandonedFolder(parent.path(), guid, earlier);
    // Each of these differs from crashed in one way: a name that is no GUID, a GUID in lower case,
    // a marker newer than the start time, or no marker at all.
    const QString notOurName = abandonedFolder(parent.path(), "rowcrate-data", earlier);
    const QString lowerCase = abandonedFolder(parent.path(), guid.toLower(), earlier);
    const QString newer = abandonedFolder(parent.path(), "{AAAAAAAA-0B0A-0908-0706-050403020100}",
                                          started.addSecs(60));
    const QString unmarked = QDir(parent.path()).filePath("{BBBBBBBB-0B0A-0908-0706-050403020100}");
    ASSERT_TRUE(QDir().mkpath(unmarked));

    const QString live = TempFiles::createTableFolder(parent.path());
    ASSERT_FALSE(live.isEmpty());
    auto lock = std::make_unique<TableFolderLock>();
    ASSERT_TRUE(lock->claim(live));
    ASSERT_TRUE(QFile::exists(QDir(live).filePath(TableFolderLock::kMarkerName)));
    // The marker exists, yet QDir's Files filter lists nothing because hidden files are left out
    // by default.
    EXPECT_EQ(QDir(live).entryList(QDir::Files), QStringList()) << "the marker is hidden";

    // Exactly one folder goes, crashed; the still claimed live folder is among those kept.
    EXPECT_EQ(TableFolderLock::removeAbandoned(parent.path(), started), 1);
    EXPECT_FALSE(QFileInfo::exists(crashed));
    for (const QString &kept : {notOurName, lowerCase, newer, unmarked, live})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();

    lock.reset(); // the run that owned it has ended
    // With the lock released and a start time one second later, the live folder counts as
    // abandoned and is the one folder removed, crashed being gone already.
    EXPECT_EQ(TableFolderLock::removeAbandoned(parent.path(), started.addSecs(1)), 1);
    EXPECT_FALSE(QFileInfo::exists(live));
}

TEST(TableFolderLock, EveryTableStoreMarksItsFolderWhileItLives)
{
    QTemporaryDir parent;
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // The scope guard restores or unsets TMPDIR even when an ASSERT below returns early from the
    // test.
    qputenv("TMPDIR", QFile::encodeName(parent.path()));
    const auto restore = qScopeGuard([&] {
        if (hadTmp)
            qputenv("TMPDIR", oldTmp);
        else
            qunsetenv("TMPDIR");
    });
    QString folder;
    {
        auto store = TableStore::create();
        ASSERT_TRUE(store);
        folder = store->tableFolder();
        const QFileInfo marker(QDir(folder).filePath(TableFolderLock::kMarkerName));
        EXPECT_TRUE(marker.isFile());
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(parent.path()).absoluteFilePath());
        // The cut-off is a minute past the marker's time, so age alone would make the folder
        // abandoned; the store's held lock must keep it.
        EXPECT_EQ(
            TableFolderLock::removeAbandoned(parent.path(), marker.lastModified().addSecs(60)), 0)
            << "a live store's folder is never taken for abandoned";
        EXPECT_TRUE(QFileInfo::exists(folder));
    }
    // Destroying the store removes its folder.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

/*
 * Checks that AppPaths::resolve appends the same company-and-program tail to each of the three
 * base folders. It also checks that the logs folder and both settings files derive from those
 * folders, and that createFolders makes all four folders.
 */
#include "core/app_paths.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using rowcrate::AppPaths;

TEST(AppPaths, ResolvesBelowBasesAndCreatesFolders)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const AppPaths paths =
        AppPaths::resolve(root + QStringLiteral("/config"), root + QStringLiteral("/local/"),
                          root + QStringLiteral("/common/share"));
    // A trailing slash on a base, as on the local one, is not doubled: each expected folder is the
    // base without the slash plus this tail.
    const QString tail = QStringLiteral("/Quillmark/Rowcrate Viewer/");
    EXPECT_EQ(paths.settingsFolder, root + QStringLiteral("/config") + tail);
    EXPECT_EQ(paths.localDataFolder, root + QStringLiteral("/local") + tail);
    EXPECT_EQ(paths.commonDataFolder, root + QStringLiteral("/common/share") + tail);
    EXPECT_EQ(paths.logsFolder, paths.commonDataFolder + QStringLiteral("Logs/"));
    EXPECT_EQ(paths.settingsFile, paths.settingsFolder + QStringLiteral("settings.ini"));
    EXPECT_EQ(paths.reportSettingsFile,
              paths.settingsFolder + QStringLiteral("reportsettings.ini"));

    paths.createFolders();
    for (const QString &folder :
         {paths.settingsFolder, paths.localDataFolder, paths.commonDataFolder, paths.logsFolder})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();

    // With empty bases the settings folder is the tail alone.
    EXPECT_EQ(AppPaths::resolve({}, {}, {}).settingsFolder, tail);
}

/*
 * Builds the program's settings, data and log folder paths below given base folders or the
 * system's ones, and can create those folders on disk.
 */
#include "core/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace rowcrate
{

namespace
{

QString programFolder(QString base)
{
    // Trailing slashes are dropped so the tail joins with exactly one, e.g. "/home/u/.config/"
    // becomes "/home/u/.config" before the tail is added.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/Quillmark/Rowcrate Viewer/");
}

// The first system-wide entry of the data search path (the rest of the list after the
// user's own data home), e.g. /usr/local/share.
QString systemDataBase()
{
    // The writable data home also appears in the search list; the first other entry is taken, or
    // an empty string when there is none.
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &folder : all) {
        if (folder != userData)
            return folder;
    }
    return {};
}

} // namespace

AppPaths AppPaths::resolve(const QString &configBase, const QString &localDataBase,
                           const QString &commonDataBase)
{
    AppPaths paths;
    paths.settingsFolder = programFolder(configBase);
    paths.localDataFolder = programFolder(localDataBase);
    paths.commonDataFolder = programFolder(commonDataBase);
    // Logs sit under the all-users data folder, while both settings files go under the per-user
    // settings folder.
    paths.logsFolder = paths.commonDataFolder + QStringLiteral("Logs/");
    paths.settingsFile = paths.settingsFolder + QStringLiteral("settings.ini");
    paths.reportSettingsFile = paths.settingsFolder + QStringLiteral("reportsettings.ini");
    return paths;
}

AppPaths AppPaths::resolveSystem()
{
    return resolve(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                   QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                   systemDataBase());
}

void AppPaths::createFolders() const
{
    for (const QString *folder :
         {&settingsFolder, &localDataFolder, &commonDataFolder, &logsFolder}) {
        QDir().mkpath(*folder);
    }
}

} // namespace rowcrate

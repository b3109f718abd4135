#pragma once

#include <QString>

namespace rowcrate
{

/**
 * The program's per-user and all-users folders and the settings files in them. Every folder
 * path ends with '/'. A base folder that the system cannot name is taken as empty, so the
 * path then starts at "/Quillmark/".
 */
struct AppPaths {
    QString settingsFolder;     ///< user configuration home + "/Quillmark/Rowcrate Viewer/"
    QString localDataFolder;    ///< user data home + the same tail
    QString commonDataFolder;   ///< first system-wide data folder + the same tail
    QString logsFolder;         ///< commonDataFolder + "Logs/"
    QString settingsFile;       ///< settingsFolder + "settings.ini"
    QString reportSettingsFile; ///< settingsFolder + "reportsettings.ini"

    /// Paths below the given base folders; touches nothing on disk.
    static AppPaths resolve(const QString &configBase, const QString &localDataBase,
                            const QString &commonDataBase);
    /// Paths below the system's folders (XDG configuration home, data home, first data dir).
    static AppPaths resolveSystem();

    /// Creates the four folders with their missing parents. A folder that cannot be made is
    /// not reported; writing into it fails later where it happens.
    void createFolders() const;
};

} // namespace rowcrate

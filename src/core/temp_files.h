#pragma once

#include <QString>

namespace rowcrate
{

/**
 * Makes the scratch files and folders the program works in. Both are created with owner-only
 * permissions, since the temporary folder is usually shared by every user of the machine.
 * Each call returns the new full path, or an empty string with a message in `error` (when
 * given) if nothing could be created. Deleting them is the caller's job.
 */
class TempFiles
{
  public:
    /// A new, empty file named by eight upper-case hexadecimal digits and ".tmp", created at once
    /// in QDir::tempPath() (or in `folder`).
    static QString createTempFile(QString *error = nullptr);
    static QString createTempFile(const QString &folder, QString *error = nullptr);

    /// A new folder named by a fresh GUID in braced upper-case form,
    /// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, in QDir::tempPath() (or in `folder`); mode 0700.
    /// The returned path has no trailing separator.
    static QString createTableFolder(QString *error = nullptr);
    static QString createTableFolder(const QString &folder, QString *error = nullptr);
};

} // namespace rowcrate

#pragma once

#include "packages/zip_archive_reader.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace rowcrate
{

/// Checks a package named on the command line before it is read, and finds
/// its password: the file must exist and be a package; a protected one is
/// opened with the first line of the password file when one is given, else
/// with a password typed on the terminal (asked once). The archive is opened
/// once and handed on open, so the command reads what was tested.
class PackageOpener
{
  public:
    struct Result {
        bool ok = false;
        bool isProtected = false;
        QString errorText;   ///< for the user, without the file name
        /// The package, open with its password set (when ok).
        std::unique_ptr<ZipArchiveReader> archive;
    };

    /// passwordFile may be empty.
    static Result open(const QString &path, const QString &passwordFile);
};

} // namespace rowcrate

#pragma once

#include <QByteArray>
#include <QString>

namespace rowcrate
{

/// Checks a package named on the command line before it is read, and finds
/// its password: the file must exist and be a package; a protected one is
/// opened with the first line of the password file when one is given, else
/// with a password typed on the terminal (asked once).
class PackageOpener
{
  public:
    struct Result {
        bool ok = false;
        bool isProtected = false;
        QByteArray password; ///< empty for an unprotected package
        QString errorText;   ///< for the user, without the file name
    };

    /// passwordFile may be empty.
    static Result open(const QString &path, const QString &passwordFile);
};

} // namespace rowcrate

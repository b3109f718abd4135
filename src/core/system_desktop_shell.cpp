/*
 * Opens files, folders and URLs through the desktop session and gives each failure a specific
 * ShellError. open() sends a non-file URL straight to QDesktopServices and turns a file URL or
 * plain path into a local path. Local paths go through openLocal(), which first checks the path on
 * disk, then asks xdg-mime whether any program handles the file's MIME type or one of its
 * ancestors, and only then hands it over.
 */
#include "core/system_desktop_shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace rowcrate
{

namespace
{

// Each xdg-mime query may wait this long, and one check can run a query per ancestor type, so the
// worst case is a multiple of it.
constexpr int kQueryTimeoutMs = 3000;

// A scheme of two or more letters ("https:", "mailto:"); "C:" is not one.
bool hasUrlScheme(const QString &target)
{
    // "C:/data.csv" parses with the one-letter scheme "c" and is taken as a path; an existing file
    // whose name parses as a URL is also taken as a path.
    const QUrl url(target);
    return url.isValid() && url.scheme().size() > 1 && !QFileInfo::exists(target);
}

QString defaultProgramFor(const QString &xdgMime, const QString &mimeType)
{
    QProcess process;
    process.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // An empty trimmed answer means no default program. A run that does not finish in time yields
    // a non-empty "?", so a slow registry never blocks opening.
    if (!process.waitForFinished(kQueryTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("?"); // no answer: let the desktop decide
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// False only when the desktop's registry answers that no program opens files of this type
// (or of any type it derives from); a folder's type is inode/directory, the file manager's.
bool hasAssociatedProgram(const QString &path)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without xdg-mime there is nothing to ask, so every type is assumed to have a program.
    if (xdgMime.isEmpty())
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList names{type.name()};
    names += type.allAncestors();
    // The exact type comes first; a type with no program of its own still passes when a type it
    // derives from has one.
    for (const QString &name : std::as_const(names)) {
        if (!defaultProgramFor(xdgMime, name).isEmpty())
            return true;
    }
    return false;
}

} // namespace

ShellError SystemDesktopShell::checkLocalPath(const QString &path)
{
    const QFileInfo info(path);
    // The parent folder tells the two cases apart: for "/a/b.txt", a present "/a" gives
    // FileNotFound, a missing "/a" gives PathNotFound.
    if (!info.exists())
        return info.absoluteDir().exists() ? ShellError::FileNotFound : ShellError::PathNotFound;
    if (!info.isReadable())
        return ShellError::AccessDenied;
    return ShellError::None;
}

ShellError SystemDesktopShell::openLocal(const QString &path)
{
    const ShellError problem = checkLocalPath(path);
    if (problem != ShellError::None)
        return problem;
    if (!hasAssociatedProgram(path))
        return ShellError::NoAssociation;
    // The path is made absolute before it becomes a file URL, so the URL does not depend on how a
    // relative path would be resolved.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return QDesktopServices::openUrl(url) ? ShellError::None : ShellError::NoAssociation;
}

ShellError SystemDesktopShell::open(const QString &target)
{
    if (hasUrlScheme(target)) {
        const QUrl url(target);
        // File URLs fall through so they get the same disk checks as plain paths.
        if (!url.isLocalFile())
            return QDesktopServices::openUrl(url) ? ShellError::None : ShellError::NoAssociation;
    }
    const QString path = hasUrlScheme(target) ? QUrl(target).toLocalFile() : target;
    return openLocal(path);
}

ShellError SystemDesktopShell::explore(const QString &folder)
{
    const QString path = folder.isEmpty() ? QDir::currentPath() : folder;
    return openLocal(path);
}

} // namespace rowcrate

#include "core/table_folder_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rowcrate
{

namespace
{

QByteArray markerPath(const QString &folder, const char *suffix = "")
{
    return QFile::encodeName(QDir(folder).filePath(QLatin1String(TableFolderLock::kMarkerName))) +
           suffix;
}

/// Opens a file without following a link planted in its place.
int openNoFollow(const QByteArray &path, int flags)
{
    return ::open(path.constData(), flags | O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
}

/// True when no live process holds the marker's lock.
bool abandoned(const QString &folder)
{
    const int fd = openNoFollow(markerPath(folder), 0);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd); // drops the lock taken just now
    return free;
}

} // namespace

TableFolderLock::~TableFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The marker is locked under a name of its own and only then linked in under the name others
// look for: a starting process that found it unlocked, even for a moment, would take the live
// folder for abandoned and delete it.
bool TableFolderLock::claim(const QString &folder)
{
    const QByteArray pending = markerPath(folder, ".new");
    const QByteArray marker = markerPath(folder);
    const int fd = openNoFollow(pending, O_CREAT | O_EXCL);
    if (fd < 0)
        return false;
    const bool marked =
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::link(pending.constData(), marker.constData()) == 0;
    ::unlink(pending.constData());
    if (!marked) {
        ::close(fd);
        return false;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return true;
}

int TableFolderLock::removeAbandoned(const QString &parent, const QDateTime &startedAt)
{
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    int removed = 0;
    const QFileInfoList folders =
        QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &folder : folders) {
        if (!guid.match(folder.fileName()).hasMatch() || folder.ownerId() != ::getuid())
            continue;
        const QFileInfo marker(QDir(folder.filePath()).filePath(QLatin1String(kMarkerName)));
        if (!marker.isFile() || marker.isSymLink() || marker.lastModified() >= startedAt ||
            !abandoned(folder.filePath()))
            continue;
        if (QDir(folder.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace rowcrate

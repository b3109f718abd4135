#pragma once

#include <QDateTime>
#include <QString>

namespace rowcrate
{

/// Marks a table folder as in use by this process: an empty hidden file, kMarkerName, inside
/// it, held locked (flock) for as long as this object lives. The kernel drops the lock when
/// the process ends, however it ends, so a marked folder whose marker can be locked again was
/// left behind by a run that crashed or was killed: removeAbandoned() deletes those.
///
/// The marker is hidden, so listings of a folder's files (QDir::Files) do not see it.
class TableFolderLock
{
  public:
    static constexpr char kMarkerName[] = ".rowcrate-table-folder";

    TableFolderLock() = default;
    ~TableFolderLock();
    TableFolderLock(const TableFolderLock &) = delete;
    TableFolderLock &operator=(const TableFolderLock &) = delete;

    /// Creates the marker in `folder` and locks it; false when it cannot (the folder is then
    /// simply never taken for abandoned).
    bool claim(const QString &folder);

    /// Deletes, in `parent`, every folder named like a table folder ({GUID}, upper case), owned
    /// by this user and marked, whose marker is older than `startedAt` (the start of the
    /// running process) and not locked by a live process. Returns how many were deleted.
    static int removeAbandoned(const QString &parent, const QDateTime &startedAt);

  private:
    int m_fd = -1;
};

} // namespace rowcrate

#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

namespace rowcrate
{

/**
 * A file that takes the place of `target` only when it is complete: the program's one way of
 * writing a file a user keeps. The content goes to a new temporary file in the target's folder;
 * commit() flushes it to disk and renames it over the target, so the target is at every moment
 * either the old file or the whole new one. Until then, and when commit() fails, the target is
 * left byte for byte; a pending file that is discarded or destroyed without commit() removes its
 * temporary file.
 *
 * Two ways to write: open() gives a device to stream into; reserve() creates the empty
 * temporary file and hands out its name (path()) for libraries that open files by name. The
 * replacing file takes the permissions of the file it replaces (or those of a new file under
 * the process's umask) unless setPermissions() says otherwise. A symbolic link as target is
 * followed: the file it points to is replaced, the link stays.
 */
class PendingFile
{
  public:
    explicit PendingFile(const QString &target);
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    /// Creates the temporary file and opens it for writing through device().
    bool open();
    /// Creates the empty temporary file for a writer that opens it by name (path()).
    bool reserve();

    /// The open temporary file (after open()); null otherwise.
    QFile *device() const { return m_file.get(); }
    /// The temporary file's name; empty before open() or reserve().
    QString path() const { return m_path; }
    /// The file that commit() replaces.
    QString target() const { return m_target; }

    /// Flushes and closes the device without committing, so that many pending files need not
    /// hold a descriptor each; commit() still works afterwards.
    bool closeDevice();
    /// The permissions the target gets on commit().
    void setPermissions(QFileDevice::Permissions permissions) { m_permissions = permissions; }
    /// For open() only: when no file can be made in the target's folder but the target itself
    /// may be written, write it in place instead (a failure then leaves it incomplete).
    void setDirectWriteFallback(bool enabled) { m_directWriteFallback = enabled; }

    /// Writes the content to disk and renames it over the target; false, with the target left
    /// as it was and no temporary file behind, when anything failed (also a failed write into
    /// device() before).
    bool commit();
    /// Removes the temporary file; the target stays as it was.
    void discard();

    bool isCommitted() const { return m_committed; }
    QString errorString() const { return m_error; }

  private:
    bool create(bool keepOpen);
    bool openTargetDirectly(const QString &reason);
    bool fail(const QString &message);

    QString m_target;
    QString m_path;
    std::unique_ptr<QFile> m_file;
    std::optional<QFileDevice::Permissions> m_permissions;
    QString m_error;
    bool m_committed = false;
    bool m_writeFailed = false;
    bool m_directWriteFallback = false;
    bool m_direct = false; ///< writing the target itself
};

} // namespace rowcrate

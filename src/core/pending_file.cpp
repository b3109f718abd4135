/*
 * Writes a file through a randomly named temporary file beside its target, then replaces the
 * target on commit(). open() creates the temporary and keeps it open for writing, while reserve()
 * only creates it. commit() flushes and fsyncs the data, carries permissions over, renames the
 * temporary over the target and syncs the folder. discard() and the destructor remove an
 * uncommitted temporary, and every failure goes through fail(), which keeps the first message and
 * discards. If no temporary can be made and the fallback is set, an existing writable target is
 * truncated and written in place.
 */
#include "core/pending_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace rowcrate
{

namespace
{

constexpr int kCreateAttempts = 100;
// Keeps the temporary name within the folder's name length limit whatever the target's name.
constexpr qsizetype kNameStemChars = 60;

constexpr QFileDevice::Permissions kNewFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
    QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;

/// A file whose writes are whole or fail: a write the system cuts short (a full disk, a file
/// size limit) is retried for the rest, which then fails with the system's reason, where QFile
/// would report the short count without an error and the file would be committed cut off.
class WholeWriteFile : public QFile
{
  public:
    using QFile::QFile;

  protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        qint64 done = 0;
        while (done < len) {
            const qint64 written = QFile::writeData(data + done, len - done);
            if (written < 0)
                return -1;
            // Without this check, a write that keeps making no progress would loop forever.
            if (written == 0) {
                setErrorString(QStringLiteral("No data could be written."));
                return -1;
            }
            done += written;
        }
        return done;
    }
};

QString resolvedTarget(const QString &target)
{
    const QFileInfo info(target);
    if (!info.isSymLink())
        return target;
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a dangling link, so the link's own target is used and the
    // file is created where the link points.
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

bool syncToDisk(int fd)
{
#ifdef Q_OS_UNIX
    return ::fsync(fd) == 0;
#else
    Q_UNUSED(fd);
    return true;
#endif
}

/// Makes the rename itself durable: it lives in the folder's entries.
void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

PendingFile::PendingFile(const QString &target) : m_target(resolvedTarget(target)) {}

PendingFile::~PendingFile()
{
    discard();
}

bool PendingFile::open()
{
    return create(true);
}

bool PendingFile::reserve()
{
    return create(false);
}

bool PendingFile::create(bool keepOpen)
{
    if (!m_path.isEmpty() || m_committed) {
        m_error = QStringLiteral("\"%1\" is already being written.").arg(m_target);
        return false; // the file begun stays
    }
    m_error.clear();
    m_writeFailed = false;
    const QFileInfo target(m_target);
    if (m_target.isEmpty())
        return fail(QStringLiteral("No file name was given."));
    if (target.isDir())
        return fail(QStringLiteral("\"%1\" is a folder.").arg(m_target));
    const QDir folder = target.absoluteDir();
    const QString stem = target.fileName().left(kNameStemChars);
    QString lastError;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        // Each attempt uses 32 random bits as 8 hex digits, giving names like
        // "data.csv.0000abcd.tmp"; NewOnly turns a name clash into a failure, so the loop tries
        // another name.
        const QString number = QString::number(QRandomGenerator::global()->generate(), 16)
                                   .rightJustified(8, QLatin1Char('0'));
        const QString path =
            folder.filePath(stem + QLatin1Char('.') + number + QStringLiteral(".tmp"));
        auto file = std::make_unique<WholeWriteFile>(path);
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly, kNewFilePermissions)) {
            m_path = path;
            if (keepOpen)
                m_file = std::move(file);
            return true;
        }
        lastError = file->errorString();
        if (!QFileInfo::exists(path))
            break; // not a name clash: the folder itself refuses
    }
    // The in-place fallback applies only to an existing, writable regular file, and only when the
    // device is to be kept open.
    if (keepOpen && m_directWriteFallback && target.isFile() && target.isWritable())
        return openTargetDirectly(lastError);
    return fail(QStringLiteral("Cannot create a temporary file beside \"%1\": %2")
                    .arg(m_target, lastError));
}

bool PendingFile::openTargetDirectly(const QString &reason)
{
    auto file = std::make_unique<WholeWriteFile>(m_target);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("Cannot create a temporary file beside \"%1\": %2")
                        .arg(m_target, reason));
    m_file = std::move(file);
    m_path = m_target;
    m_direct = true;
    return true;
}

bool PendingFile::closeDevice()
{
    if (!m_file)
        return !m_writeFailed;
    // Any recorded error, a failed flush or bytes still buffered mark the write as failed; an
    // earlier message is kept.
    if (m_file->error() != QFileDevice::NoError || !m_file->flush() || m_file->bytesToWrite() > 0) {
        m_writeFailed = true;
        if (m_error.isEmpty())
            m_error =
                QStringLiteral("Cannot write \"%1\": %2").arg(m_target, m_file->errorString());
    }
    m_file.reset();
    return !m_writeFailed;
}

bool PendingFile::commit()
{
    if (m_committed)
        return true;
    // Either nothing was begun, or an earlier failure already discarded the temporary.
    if (m_path.isEmpty())
        return fail(QStringLiteral("\"%1\" was not written.").arg(m_target));
    if (m_file) {
        const bool written = closeDevice();
        if (!written)
            return fail(m_error);
    } else if (m_writeFailed) {
        return fail(m_error);
    }
    {
        QFile written(m_path);
        // The data is synced to disk before the rename, so the target is switched to contents that
        // are already stored.
        if (!written.open(QIODevice::ReadOnly) || !syncToDisk(written.handle()))
            return fail(
                QStringLiteral("Cannot write \"%1\": %2").arg(m_target, written.errorString()));
    }
    // The target was written in place, so there is nothing to rename.
    if (m_direct) {
        m_path.clear();
        m_committed = true;
        return true;
    }
    // Permissions set by the caller win; otherwise the replaced target's permissions are copied,
    // and a new target keeps the temporary's.
    if (m_permissions)
        QFile::setPermissions(m_path, *m_permissions);
    else if (QFileInfo::exists(m_target))
        QFile::setPermissions(m_path, QFile::permissions(m_target));

    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(m_path).toStdString(),
                            QFile::encodeName(m_target).toStdString(), failed);
    if (failed)
        return fail(QStringLiteral("Cannot replace \"%1\": %2")
                        .arg(m_target, QString::fromLocal8Bit(failed.message())));
    // Syncing the folder is best effort; a failure there does not fail the commit.
    syncFolder(QFileInfo(m_target).absolutePath());
    m_path.clear();
    m_committed = true;
    return true;
}

void PendingFile::discard()
{
    m_file.reset();
    // A target written in place is the user's own file and is not removed.
    if (!m_path.isEmpty() && !m_direct)
        QFile::remove(m_path);
    m_path.clear();
}

bool PendingFile::fail(const QString &message)
{
    // Only the first message is kept, so the earliest cause is the one reported.
    if (m_error.isEmpty())
        m_error = message;
    discard();
    return false;
}

} // namespace rowcrate

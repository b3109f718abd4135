#pragma once

#include "packages/zip_encryption.h"
#include "packages/zip_result.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTemporaryFile;
struct zip;
struct zip_source;

namespace rowcrate
{

class PendingFile;

/// Writes a new ZIP archive in one go: create(), any number of addFile()/addData(), close().
///
/// Entries are compressed when close() runs: every entry with content is deflated at the level
/// chosen by the compression setting, an empty entry is stored. With a password every entry is
/// encrypted, the key made from the password's bytes: by default with traditional PKWARE
/// encryption (flag bits 0 and 3, data descriptor), or with WinZip AES-256 when asked. Each entry
/// takes its modification time from the file it is read from; addData() goes through a temporary
/// file, so its time is the time of adding.
///
/// Files given to addFile() are read during close() and must stay in place, unchanged, until then.
/// Large files (kParallelBytes and up) are deflated on every processor at once (ParallelDeflater)
/// before the archive is written; close() reports that work through the progress callback, which
/// can stop it.
/// The target appears only when close() succeeds: the archive is written through a PendingFile,
/// so a failed or abandoned run (discard(), destruction before close(), a close() told not to
/// commit) leaves an existing target untouched and no partial file behind.
class ZipArchiveWriter
{
  public:
    /// Files from this size on are deflated in parallel.
    static constexpr qint64 kParallelBytes = qint64(1) << 20;
    /// Bytes of the large files deflated so far and in all; false stops close(), which then
    /// abandons the archive.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    ZipArchiveWriter();
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter &) = delete;
    ZipArchiveWriter &operator=(const ZipArchiveWriter &) = delete;

    /// Starts an archive at \a path. \a password holds the key bytes (UTF-8 of the typed text);
    /// empty means no encryption. \a compressionSetting: 1 fast, 3 maximum, anything else normal.
    ZipResult create(const QString &path, const QByteArray &password, int compressionSetting,
                     ZipEncryption encryption = ZipEncryption::Compatible);
    /// Adds the content of \a sourceFilePath as the entry \a entryName.
    ZipResult addFile(const QString &entryName, const QString &sourceFilePath);
    /// Adds \a data as the entry \a entryName.
    ZipResult addData(const QString &entryName, const QByteArray &data);
    /// Compresses, encrypts and writes every entry, then puts the archive in place, unless
    /// \a shouldCommit, asked once the archive is written, says no: it is then abandoned.
    ZipResult close(const std::function<bool()> &shouldCommit = {});
    /// Abandons the archive being built; the target is left as it was.
    void discard();
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    bool isOpen() const { return m_archive != nullptr; }

    /// True for a bare file name: not empty, no folder or drive part, not "." or "..".
    static bool isValidEntryName(const QString &name);
    /// Deflate level (1 fast, 6 normal, 9 maximum) for a compression setting (1, 2, 3).
    static int deflateLevel(int compressionSetting);

  private:
    struct ArchiveDiscarder {
        void operator()(zip *archive) const;
    };

    struct Precompressed;

    ZipResult checkNewEntry(const QString &entryName) const;
    ZipResult addSource(const QString &entryName, const QString &sourceFilePath, qint64 size);
    ZipResult addLargeFile(const QString &entryName, const QString &sourceFilePath, qint64 size);
    // Takes the source; on failure it is freed.
    ZipResult addToArchive(zip_source *source, const QString &entryName,
                           const QString &sourceFilePath, qint64 &index);
    ZipResult setUpEntry(qint64 index, const QString &entryName, bool stored);
    /// Deflates every large file into a temporary file; false when stopped or failed.
    ZipResult compressLargeFiles();

    std::unique_ptr<PendingFile> m_pending;
    std::unique_ptr<zip, ArchiveDiscarder> m_archive;
    QByteArray m_password;
    int m_level = 6;
    ZipEncryption m_encryption = ZipEncryption::Compatible;
    QSet<QString> m_foldedNames;
    std::vector<std::unique_ptr<QTemporaryFile>> m_dataFiles;
    std::vector<std::unique_ptr<Precompressed>> m_large;
    Progress m_progress;
};

} // namespace rowcrate

#pragma once

#include "packages/zip_result.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <limits>
#include <memory>

struct zip;

class QFileDevice;

namespace rowcrate
{

/// Reads entries of an existing ZIP archive, located through its central directory.
///
/// Entry names are looked up ignoring the case of ASCII letters (an exact match wins when an
/// archive holds several spellings). The password (key bytes, UTF-8 of the typed text) applies to
/// every encrypted entry and survives close() and open(), so one reader can test several files.
///
/// open() checks the central directory against the local headers (ZipDirectory): an archive
/// whose entries share their data, or whose local headers disagree with the directory, is
/// refused as damaged. Extraction never allocates or writes more than the entry's declared
/// uncompressed size, refuses an entry whose declared size is above the caller's limit, and asks
/// the progress callback after every chunk whether to go on. Because a wrong password
/// passes the traditional check byte about once in 256 tries, corrupt data in an encrypted entry
/// is reported as ZipError::WrongPassword. An AES entry is extracted only once its
/// authentication code matched (the same kind of failure otherwise). Nothing here throws; every
/// failure is a ZipResult.
class ZipArchiveReader
{
  public:
    struct Entry {
        QString name;
        qint64 size = 0;           ///< uncompressed, bytes, as declared
        qint64 compressedSize = 0; ///< bytes, including an encryption header
        bool encrypted = false;
        int method = 0;     ///< ZIP compression method
        int encryptionMethod = 0; ///< ZIP encryption method, 0 for none
        QDateTime modified; ///< local time
    };

    static constexpr qint64 NoLimit = std::numeric_limits<qint64>::max();
    /// Bytes just unpacked (one chunk of at most 64 KiB); false stops the extraction with
    /// ZipError::Cancelled.
    using Progress = std::function<bool(qint64 bytes)>;

    ZipArchiveReader();
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader &) = delete;
    ZipArchiveReader &operator=(const ZipArchiveReader &) = delete;

    /// Opens \a path read-only, closing any archive opened before.
    ZipResult open(const QString &path);
    void close();
    bool isOpen() const { return m_archive != nullptr; }

    /// Entries in central-directory order.
    const QList<Entry> &entries() const { return m_entries; }
    /// The entry called \a name ignoring ASCII case, or nullptr.
    const Entry *findEntry(const QString &name) const;
    bool contains(const QString &name) const { return findEntry(name) != nullptr; }

    void setPassword(const QByteArray &password) { m_password = password; }
    QByteArray password() const { return m_password; }
    /// Asked after every chunk any extraction writes; survives close() and open().
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    /// Size of the open archive's file in bytes.
    qint64 archiveSize() const { return m_archiveSize; }

    /// Reads the entry \a name through without keeping it: the password, the check values and
    /// the size are checked as an extraction checks them.
    ZipResult verify(const QString &name);
    /// Replaces \a out with the content of the entry \a name (at most \a maxBytes bytes).
    ZipResult extract(const QString &name, QByteArray &out, qint64 maxBytes);
    /// Writes the content of the entry \a name to \a targetPath in chunks. The file appears only
    /// when the entry was read completely; a failure leaves an existing file unchanged.
    ZipResult extractToFile(const QString &name, const QString &targetPath, qint64 maxBytes);
    /// Writes the entry to \a targetPath for a scratch folder whose files die with it: written
    /// in place and never synced to disk, so a package naming many tables stays cheap to open.
    /// A failure removes the partly written file.
    ZipResult extractToScratchFile(const QString &name, const QString &targetPath, qint64 maxBytes);

  private:
    struct ArchiveDiscarder {
        void operator()(zip *archive) const;
    };
    using ChunkSink = std::function<bool(const char *data, qint64 size)>;

    qsizetype indexOf(const QString &name) const;
    ZipResult locate(const QString &name, qint64 maxBytes, qsizetype &index) const;
    ZipResult readEntry(qsizetype index, const ChunkSink &sink);
    /// Checks an AES entry's authentication code against its raw encrypted data.
    ZipResult checkAuthentication(qsizetype index);
    /// Streams entry `index` into the open `target`; a failed write names `targetPath`.
    ZipResult writeEntry(qsizetype index, QFileDevice &target, const QString &targetPath);

    std::unique_ptr<zip, ArchiveDiscarder> m_archive;
    QList<Entry> m_entries;
    QHash<QByteArray, qsizetype> m_exactIndex;
    QHash<QByteArray, qsizetype> m_foldedIndex;
    QByteArray m_password;
    Progress m_progress;
    qint64 m_archiveSize = 0;
};

} // namespace rowcrate

/*
 * Reads the entries of a ZIP archive through libzip with strict checks on what comes out. open
 * accepts an archive only when libzip's view of its directory matches the one ZipDirectory parses,
 * and it builds an exact and a case-folded name index. verify, extract, extractToFile and
 * extractToScratchFile each locate an entry by name and size limit, then stream it through
 * readEntry into their own sink. readEntry refuses unsupported methods, checks the authentication
 * code of AES entries itself, reads at most one byte past the declared size, and turns libzip
 * errors into ZipError kinds. The password and progress callback held by the reader apply to every
 * read.
 */
#include "packages/zip_archive_reader.h"

#include "core/pending_file.h"
#include "packages/zip_directory.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <algorithm>
#include <openssl/evp.h>
#include <vector>
#include <zip.h>

namespace rowcrate
{

namespace
{

// Buffer size for both read loops, 64 KiB.
constexpr qint64 ChunkSize = 64 * 1024;

// Lets unique_ptr close an opened entry on every return path.
struct FileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

QString errorText(const zip_error_t *error)
{
    // zip_error_strerror only formats, but is declared without const.
    return QString::fromLocal8Bit(zip_error_strerror(const_cast<zip_error_t *>(error)));
}

// These codes come from the operating system or from memory rather than from the archive's
// contents, and they become ZipError::Io.
bool isSystemError(int code)
{
    switch (code) {
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
    case ZIP_ER_CLOSE:
    case ZIP_ER_MEMORY:
        return true;
    default:
        return false;
    }
}

// What garbage from a wrong key that slipped past the check byte looks like.
bool looksLikeBadKey(int code)
{
    // READ also appears in isSystemError, but entryFailure tests this list first. So for an
    // encrypted entry a READ or EOF failure is reported as a wrong password.
    switch (code) {
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_READ:
    case ZIP_ER_EOF:
    case ZIP_ER_INCONS:
        return true;
    default:
        return false;
    }
}

ZipResult openFailure(const QString &path, const zip_error_t *error)
{
    // Open errors map as follows: not a ZIP gives Damaged, missing gives NotFound, the system
    // codes give Io, and anything else gives Damaged.
    const int code = zip_error_code_zip(error);
    if (code == ZIP_ER_NOZIP)
        return ZipResult::failure(
            ZipError::Damaged, QStringLiteral("The file \"%1\" is not a ZIP archive.").arg(path));
    if (code == ZIP_ER_NOENT)
        return ZipResult::failure(ZipError::NotFound,
                                  QStringLiteral("The file \"%1\" does not exist.").arg(path));
    const ZipError kind = isSystemError(code) ? ZipError::Io : ZipError::Damaged;
    return ZipResult::failure(
        kind, QStringLiteral("Cannot open the ZIP archive \"%1\": %2").arg(path, errorText(error)));
}

ZipResult entryFailure(const ZipArchiveReader::Entry &entry, const zip_error_t *error)
{
    // The order matters: the explicit password codes come first, then the bad-key guess for
    // encrypted entries, then system errors. So the same READ error is Io on a plain entry and
    // WrongPassword on an encrypted one.
    const int code = zip_error_code_zip(error);
    if (code == ZIP_ER_NOPASSWD)
        return ZipResult::failure(
            ZipError::NeedsPassword,
            QStringLiteral("The entry \"%1\" is encrypted and needs a password.").arg(entry.name));
    if (code == ZIP_ER_WRONGPASSWD)
        return ZipResult::failure(
            ZipError::WrongPassword,
            QStringLiteral("Wrong password for the entry \"%1\".").arg(entry.name));
    if (entry.encrypted && looksLikeBadKey(code))
        return ZipResult::failure(
            ZipError::WrongPassword,
            QStringLiteral("Wrong password for the entry \"%1\", or the entry is damaged (%2).")
                .arg(entry.name, errorText(error)));
    if (isSystemError(code))
        return ZipResult::failure(
            ZipError::Io,
            QStringLiteral("Cannot read the entry \"%1\": %2").arg(entry.name, errorText(error)));
    return ZipResult::failure(
        ZipError::Damaged,
        QStringLiteral("The entry \"%1\" is damaged: %2").arg(entry.name, errorText(error)));
}

// The WinZip AES form: salt, password check value, encrypted data, authentication code.
constexpr int kAesCheckLength = 2;
// Only the first 10 bytes of the HMAC are stored in the entry.
constexpr int kAesCodeLength = 10;
// The number of PBKDF2 rounds used to derive the keys from the password and salt.
constexpr int kAesKeyRounds = 1000;

bool isAes(int encryptionMethod)
{
    return encryptionMethod == ZIP_EM_AES_128 || encryptionMethod == ZIP_EM_AES_192 ||
           encryptionMethod == ZIP_EM_AES_256;
}

/// Bytes of the key; the salt is half as long.
int aesKeyLength(int encryptionMethod)
{
    // Anything that is not AES-128 or AES-192 is treated as 256; the only caller reaches this
    // after isAes. Example: AES-192 gives a 24-byte key and a 12-byte salt.
    switch (encryptionMethod) {
    case ZIP_EM_AES_128:
        return 16;
    case ZIP_EM_AES_192:
        return 24;
    default:
        return 32;
    }
}

ZipResult authenticationFailure(const ZipArchiveReader::Entry &entry)
{
    return ZipResult::failure(
        ZipError::WrongPassword,
        QStringLiteral("The entry \"%1\" failed its authentication check: it was changed or "
                       "damaged after it was written, or the password is wrong.")
            .arg(entry.name));
}

ZipResult overflowFailure(const ZipArchiveReader::Entry &entry)
{
    const QString text =
        QStringLiteral("The entry \"%1\" holds more data than its declared size of %2 bytes.")
            .arg(entry.name)
            .arg(entry.size);
    // For an encrypted entry, excess data is treated as a possible wrong key; for a plain one it
    // is TooLarge.
    if (entry.encrypted)
        return ZipResult::failure(ZipError::WrongPassword,
                                  QStringLiteral("Wrong password, or damaged data: %1").arg(text));
    return ZipResult::failure(ZipError::TooLarge, text);
}

/// What libzip read must be what ZipDirectory checked: the same entries in the same order.
/// Archives with several end records can be read in more than one way; they are refused.
ZipResult checkDirectory(const QString &path, zip_t *archive)
{
    // Opens the file a second time so that its directory is parsed independently of libzip.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ZipResult::failure(
            ZipError::Io, QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    std::vector<ZipDirectory::Entry> entries;
    ZipResult result = ZipDirectory::read(file, entries);
    // A different entry count means the two readers chose different directories.
    if (result.ok() && zip_uint64_t(zip_get_num_entries(archive, 0)) != entries.size())
        result = ZipResult::failure(
            ZipError::Damaged, QStringLiteral("Its directory can be read in more than one way."));
    for (size_t i = 0; result.ok() && i < entries.size(); ++i) {
        zip_stat_t st;
        const char *name = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
        // Each entry must match by raw name and by both sizes; the first difference ends the loop.
        if (!name || zip_stat_index(archive, i, 0, &st) != 0 || entries[i].name != name ||
            st.size != entries[i].size || st.comp_size != entries[i].compressedSize)
            result = ZipResult::failure(
                ZipError::Damaged,
                QStringLiteral("Its directory can be read in more than one way."));
    }
    // Only Damaged messages get the archive path prefixed; an Io failure keeps its own text.
    if (!result.ok() && result.error == ZipError::Damaged)
        result.message =
            QStringLiteral("The ZIP archive \"%1\" is damaged: %2").arg(path, result.message);
    return result;
}

ZipResult cancelled(const ZipArchiveReader::Entry &entry)
{
    return ZipResult::failure(
        ZipError::Cancelled,
        QStringLiteral("Unpacking the entry \"%1\" was cancelled.").arg(entry.name));
}

} // namespace

void ZipArchiveReader::ArchiveDiscarder::operator()(zip *archive) const
{
    // zip_discard frees the archive without writing anything back.
    zip_discard(archive);
}

ZipArchiveReader::ZipArchiveReader() = default;
ZipArchiveReader::~ZipArchiveReader() = default;

ZipResult ZipArchiveReader::open(const QString &path)
{
    // Drops any earlier archive first, so a failed open leaves the reader closed.
    close();
    const QFileInfo info(path);
    if (!info.exists())
        return ZipResult::failure(ZipError::NotFound,
                                  QStringLiteral("The file \"%1\" does not exist.").arg(path));

    int code = ZIP_ER_OK;
    // Opened read-only. On failure libzip reports only an int code, which is wrapped in a
    // zip_error_t to build the message.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        ZipResult result = openFailure(path, &error);
        zip_error_fini(&error);
        return result;
    }
    // Owned from here on, so every early return below can release it through close.
    m_archive.reset(archive);
    const ZipResult checked = checkDirectory(path, archive);
    if (!checked.ok()) {
        close();
        return checked;
    }
    m_archiveSize = info.size();

    // Entries are indexed in directory order, so an index here is the same index libzip uses.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    m_entries.reserve(count);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, i, 0, &st) != 0) {
            ZipResult result = openFailure(path, zip_get_error(archive));
            close();
            return result;
        }
        Entry entry;
        entry.name = QString::fromUtf8(st.name);
        // Sizes are clamped to NoLimit before the cast to qint64.
        entry.size = static_cast<qint64>(std::min<zip_uint64_t>(st.size, NoLimit));
        entry.compressedSize = static_cast<qint64>(std::min<zip_uint64_t>(st.comp_size, NoLimit));
        entry.encrypted = st.encryption_method != ZIP_EM_NONE;
        entry.method = st.comp_method;
        entry.encryptionMethod = st.encryption_method;
        entry.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
        // With several spellings of one name the first in the directory wins.
        const QByteArray key(st.name);
        // Inserts only keys that are absent, so each index keeps the first entry for a key.
        // Example: with "Data.db" followed by "data.DB", an exact lookup finds each one, but
        // "DATA.DB" finds the first.
        if (!m_exactIndex.contains(key))
            m_exactIndex.insert(key, m_entries.size());
        if (!m_foldedIndex.contains(key.toLower()))
            m_foldedIndex.insert(key.toLower(), m_entries.size());
        m_entries.append(entry);
    }
    return ZipResult::success();
}

void ZipArchiveReader::close()
{
    // Resets everything open fills, so locate afterwards reports that no archive is open.
    m_archive.reset();
    m_entries.clear();
    m_exactIndex.clear();
    m_foldedIndex.clear();
    m_archiveSize = 0;
}

// Tries the exact spelling first, then a case-folded match; returns -1 when neither is known.
qsizetype ZipArchiveReader::indexOf(const QString &name) const
{
    const QByteArray key = name.toUtf8();
    auto exact = m_exactIndex.constFind(key);
    if (exact != m_exactIndex.cend())
        return exact.value();
    return m_foldedIndex.value(key.toLower(), -1);
}

const ZipArchiveReader::Entry *ZipArchiveReader::findEntry(const QString &name) const
{
    const qsizetype index = indexOf(name);
    // The pointer points into m_entries and is valid until the next open or close.
    return index < 0 ? nullptr : &m_entries[index];
}

ZipResult ZipArchiveReader::locate(const QString &name, qint64 maxBytes, qsizetype &index) const
{
    if (!isOpen())
        return ZipResult::failure(ZipError::InvalidArgument, QStringLiteral("No archive is open."));
    index = indexOf(name);
    if (index < 0)
        return ZipResult::failure(ZipError::NotFound,
                                  QStringLiteral("The archive has no entry \"%1\".").arg(name));
    const Entry &entry = m_entries[index];
    // Compared with the declared size; readEntry later makes sure the data does not go past it.
    if (entry.size > maxBytes)
        return ZipResult::failure(
            ZipError::TooLarge,
            QStringLiteral("The entry \"%1\" is too large: %2 bytes, at most %3 "
                           "allowed.")
                .arg(entry.name)
                .arg(entry.size)
                .arg(maxBytes));
    return ZipResult::success();
}

ZipResult ZipArchiveReader::readEntry(qsizetype index, const ChunkSink &sink)
{
    const Entry &entry = m_entries[index];
    // libzip leaks its source chain when it fails to set up a method it lacks, so such
    // entries are refused before it is asked to open them.
    if (!zip_compression_method_supported(entry.method, 0))
        return ZipResult::failure(
            ZipError::Damaged,
            QStringLiteral("The entry \"%1\" uses a compression method that cannot be read (%2).")
                .arg(entry.name)
                .arg(entry.method));
    // The method is narrowed to quint16 for libzip's check.
    if (entry.encrypted && !zip_encryption_method_supported(quint16(entry.encryptionMethod), 0))
        return ZipResult::failure(
            ZipError::Damaged,
            QStringLiteral("The entry \"%1\" uses an encryption method that cannot be read (%2).")
                .arg(entry.name)
                .arg(entry.encryptionMethod));
    // AES entries are authenticated over their raw bytes before any decrypting read starts.
    if (entry.encrypted && isAes(entry.encryptionMethod)) {
        const ZipResult authentic = checkAuthentication(index);
        if (!authentic.ok())
            return authentic;
    }
    // An empty password is passed as null rather than as an empty string.
    const char *password = m_password.isEmpty() ? nullptr : m_password.constData();
    FilePtr file(zip_fopen_index_encrypted(m_archive.get(), index, 0, password));
    if (!file)
        return entryFailure(entry, zip_get_error(m_archive.get()));

    std::vector<char> buffer(ChunkSize);
    qint64 total = 0;
    for (;;) {
        // Ask for one byte beyond the declared size so that excess data shows up.
        const qint64 wanted = std::min<qint64>(ChunkSize, entry.size - total + 1);
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), wanted);
        if (got < 0)
            return entryFailure(entry, zip_file_get_error(file.get()));
        // A zero-byte read marks the end of the entry's data.
        if (got == 0)
            break;
        total += got;
        if (total > entry.size)
            return overflowFailure(entry);
        // Each chunk reaches the sink before the progress callback; a false from the sink means it
        // could not be stored.
        if (!sink(buffer.data(), got))
            return ZipResult::failure(
                ZipError::Io, QStringLiteral("Cannot store the entry \"%1\".").arg(entry.name));
        // Progress is given the byte count of this chunk, not a running total; a false return
        // cancels the read.
        if (m_progress && !m_progress(got))
            return cancelled(entry);
    }
    // A stream that ends early is reported as a wrong password for an encrypted entry and as
    // damage for a plain one.
    if (total < entry.size) {
        const QString text = QStringLiteral("The entry \"%1\" ends after %2 of its %3 bytes.")
                                 .arg(entry.name)
                                 .arg(total)
                                 .arg(entry.size);
        return ZipResult::failure(entry.encrypted ? ZipError::WrongPassword : ZipError::Damaged,
                                  text);
    }
    return ZipResult::success();
}

ZipResult ZipArchiveReader::checkAuthentication(qsizetype index)
{
    // libzip checks an AES entry's authentication code only when a read reaches the end of its
    // decryption, and reading a deflated entry stops where the deflate stream ends, one read
    // short of that: a changed code, or changed data that still inflates, went unnoticed. So
    // the code is checked here, on the raw entry: HMAC-SHA1 over the encrypted data, with the
    // key the format derives from the password and the entry's salt.
    const Entry &entry = m_entries[index];
    if (m_password.isEmpty())
        return ZipResult::success(); // opening the entry reports the missing password
    // Example for AES-256: the key is 32 bytes and the salt 16, so a raw entry of 1000 bytes holds
    // 1000 - 16 - 2 - 10 = 972 bytes of encrypted data.
    const int keyLength = aesKeyLength(entry.encryptionMethod);
    const int saltLength = keyLength / 2;
    const qint64 dataLength = entry.compressedSize - saltLength - kAesCheckLength - kAesCodeLength;
    const ZipResult damaged = ZipResult::failure(
        ZipError::Damaged,
        QStringLiteral("The entry \"%1\" is damaged: its encrypted data ends early.")
            .arg(entry.name));
    // A compressed size too small to hold the salt, check value and code cannot be a valid AES
    // entry.
    if (dataLength < 0)
        return damaged;
    // Opened raw, neither inflated nor decrypted, so the bytes come in the order salt, check
    // value, encrypted data, code.
    FilePtr file(zip_fopen_index(m_archive.get(), index, ZIP_FL_COMPRESSED | ZIP_FL_ENCRYPTED));
    if (!file)
        return entryFailure(entry, zip_get_error(m_archive.get()));
    // zip_fread may return fewer bytes than asked, so this loops until size is filled; it fails on
    // an error or on an early end.
    const auto readExactly = [&file](char *data, qint64 size) {
        while (size > 0) {
            const zip_int64_t got = zip_fread(file.get(), data, zip_uint64_t(size));
            if (got <= 0)
                return false;
            data += got;
            size -= got;
        }
        return true;
    };
    QByteArray header(saltLength + kAesCheckLength, Qt::Uninitialized);
    if (!readExactly(header.data(), header.size()))
        return damaged;
    // OpenSSL's key derivation (about 4 ms per entry here; Qt's took twice as long).
    QByteArray keys(2 * keyLength + kAesCheckLength, Qt::Uninitialized);
    // One output holds the cipher key, the HMAC key and the check value, in that order: 32 + 32 +
    // 2 = 66 bytes for AES-256. Only the salt part of the header serves as salt.
    if (PKCS5_PBKDF2_HMAC(m_password.constData(), int(m_password.size()),
                          reinterpret_cast<const unsigned char *>(header.constData()), saltLength,
                          kAesKeyRounds, EVP_sha1(), int(keys.size()),
                          reinterpret_cast<unsigned char *>(keys.data())) != 1)
        return ZipResult::failure(
            ZipError::Io,
            QStringLiteral("Cannot check the entry \"%1\": the key derivation failed.")
                .arg(entry.name));
    // A mismatched check value shows a wrong password before any data is hashed.
    if (keys.right(kAesCheckLength) != header.right(kAesCheckLength))
        return ZipResult::failure(
            ZipError::WrongPassword,
            QStringLiteral("Wrong password for the entry \"%1\".").arg(entry.name));
    // The second key-length slice is the HMAC key; the first, the cipher key, is not needed for
    // this check.
    QMessageAuthenticationCode code(QCryptographicHash::Sha1, keys.mid(keyLength, keyLength));
    std::vector<char> buffer(ChunkSize);
    for (qint64 left = dataLength; left > 0;) {
        const qint64 wanted = std::min<qint64>(ChunkSize, left);
        if (!readExactly(buffer.data(), wanted))
            return damaged;
        code.addData(buffer.data(), wanted);
        left -= wanted;
        // Nothing is unpacked yet, but a stop asked for meanwhile is honoured.
        if (m_progress && !m_progress(0))
            return cancelled(entry);
    }
    QByteArray stored(kAesCodeLength, Qt::Uninitialized);
    if (!readExactly(stored.data(), stored.size()))
        return damaged;
    // The SHA-1 HMAC is 20 bytes, and only its first 10 are compared with the stored code.
    if (code.result().first(kAesCodeLength) != stored)
        return authenticationFailure(entry);
    return ZipResult::success();
}

ZipResult ZipArchiveReader::verify(const QString &name)
{
    qsizetype index = -1;
    const ZipResult located = locate(name, NoLimit, index);
    if (!located.ok())
        return located;
    // Reads and checks the whole entry and throws its data away, with no size limit.
    return readEntry(index, [](const char *, qint64) { return true; });
}

ZipResult ZipArchiveReader::extract(const QString &name, QByteArray &out, qint64 maxBytes)
{
    // out is emptied at once and filled only on success, so it never holds partial data.
    out.clear();
    qsizetype index = -1;
    ZipResult result = locate(name, maxBytes, index);
    if (!result.ok())
        return result;
    QByteArray data;
    // Reserves the declared size, which locate has already bounded by maxBytes.
    data.reserve(m_entries[index].size);
    result = readEntry(index, [&data](const char *chunk, qint64 size) {
        data.append(chunk, size);
        return true;
    });
    if (result.ok())
        out = std::move(data);
    return result;
}

ZipResult ZipArchiveReader::writeEntry(qsizetype index, QFileDevice &target,
                                       const QString &targetPath)
{
    bool writeFailed = false;
    ZipResult result = readEntry(index, [&target, &writeFailed](const char *chunk, qint64 size) {
        // A short write stops the read. The flag keeps readEntry's Io kind but replaces its
        // message with the device's error text.
        writeFailed = target.write(chunk, size) != size;
        return !writeFailed;
    });
    if (writeFailed)
        result.message =
            QStringLiteral("Cannot write \"%1\": %2").arg(targetPath, target.errorString());
    return result;
}

ZipResult ZipArchiveReader::extractToFile(const QString &name, const QString &targetPath,
                                          qint64 maxBytes)
{
    qsizetype index = -1;
    ZipResult result = locate(name, maxBytes, index);
    if (!result.ok())
        return result;
    // The target is written through PendingFile and committed only after the whole entry was read
    // without error.
    PendingFile target(targetPath);
    if (!target.open())
        return ZipResult::failure(ZipError::Io, target.errorString());
    result = writeEntry(index, *target.device(), targetPath);
    if (!result.ok())
        return result;
    if (!target.commit())
        return ZipResult::failure(ZipError::Io, target.errorString());
    return ZipResult::success();
}

ZipResult ZipArchiveReader::extractToScratchFile(const QString &name, const QString &targetPath,
                                                 qint64 maxBytes)
{
    qsizetype index = -1;
    ZipResult result = locate(name, maxBytes, index);
    if (!result.ok())
        return result;
    // Unlike extractToFile, this writes straight to the path and truncates any file already there.
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ZipResult::failure(
            ZipError::Io,
            QStringLiteral("Cannot create \"%1\": %2").arg(targetPath, target.errorString()));
    result = writeEntry(index, target, targetPath);
    // The flush is checked so that buffered write errors count before the file is closed.
    if (result.ok() && !target.flush())
        result = ZipResult::failure(
            ZipError::Io,
            QStringLiteral("Cannot write \"%1\": %2").arg(targetPath, target.errorString()));
    target.close();
    // On any failure the partly written file is removed.
    if (!result.ok())
        target.remove();
    return result;
}

} // namespace rowcrate

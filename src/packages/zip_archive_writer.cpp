/*
 * Builds a new ZIP archive with libzip under a PendingFile name and moves it over the target only
 * at the end. create() opens the archive; addFile() and addData() check the name and register a
 * libzip source per entry, small ones as plain file sources and ones of kParallelBytes or more as
 * Precompressed function sources whose deflated temporary file is filled only when close() runs
 * compressLargeFiles(). setUpEntry() sets each entry's compression and encryption and records its
 * folded name, and close() counts entries through that set. close() then lets zip_close() read
 * every source, commits the pending file, and always ends in discard(), which drops libzip before
 * the temporary files its sources read.
 */
#include "packages/zip_archive_writer.h"

#include "core/pending_file.h"
#include "core/parallel_deflater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sys/stat.h>
#include <zip.h>

namespace rowcrate
{

namespace
{

// Turns a bare libzip error code into text through a short-lived zip_error_t; used where
// zip_open() failed and there is no archive to ask with zip_strerror().
QString libzipMessage(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

ZipResult notOpen()
{
    return ZipResult::failure(ZipError::InvalidArgument,
                              QStringLiteral("No archive is open for writing."));
}

ZipResult abandoned()
{
    return ZipResult::failure(ZipError::Io, QStringLiteral("The archive was abandoned."));
}

} // namespace

/// A large file, deflated before libzip writes the archive: libzip takes the deflated stream as
/// it is (its stat says so) and only encrypts it when asked.
struct ZipArchiveWriter::Precompressed {
    // Read by compressLargeFiles(); size is the source's size when it was added and is compared
    // with what the deflater read.
    QString sourcePath;
    qint64 size = 0;
    time_t mtime = 0;
    quint32 mode = 0; ///< the source file's Unix mode, as libzip's file sources report it
    int level = 6;
    // Created and filled in compressLargeFiles(); its file lives until this object is destroyed in
    // discard().
    std::unique_ptr<QTemporaryFile> deflated;
    // crc and compressedSize stay zero until compressLargeFiles() has deflated the file.
    quint32 crc = 0;
    qint64 compressedSize = 0;
    // Reopens the deflated temporary file by name, as libzip reads it during zip_close().
    QFile reader;
    // Holds the last failure, handed to libzip on ZIP_SOURCE_ERROR.
    zip_error_t error{};

    // libzip's source callback: returns a byte count, 0 for success, or -1 after recording the
    // reason in error.
    static zip_int64_t callback(void *state, void *data, zip_uint64_t length,
                                zip_source_cmd_t command)
    {
        auto *self = static_cast<Precompressed *>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            // The deflated file was closed after writing, so it is opened again here through its
            // name.
            self->reader.setFileName(self->deflated->fileName());
            if (!self->reader.open(QIODevice::ReadOnly)) {
                zip_error_set(&self->error, ZIP_ER_OPEN, 0);
                return -1;
            }
            return 0;
        case ZIP_SOURCE_READ: {
            const qint64 got =
                self->reader.read(static_cast<char *>(data), static_cast<qint64>(length));
            if (got < 0) {
                zip_error_set(&self->error, ZIP_ER_READ, 0);
                return -1;
            }
            // A count of 0 tells libzip the stream has ended.
            return got;
        }
        case ZIP_SOURCE_CLOSE:
            self->reader.close();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                        ZIP_STAT_MTIME;
            st->size = static_cast<zip_uint64_t>(self->size);
            st->comp_size = static_cast<zip_uint64_t>(self->compressedSize);
            st->comp_method = ZIP_CM_DEFLATE;
            st->crc = self->crc;
            st->mtime = self->mtime;
            return sizeof(*st);
        }
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
            if (length < sizeof(zip_file_attributes_t)) {
                zip_error_set(&self->error, ZIP_ER_INVAL, 0);
                return -1;
            }
            // What libzip's own deflating and file sources would report.
            auto *attributes = static_cast<zip_file_attributes_t *>(data);
            attributes->valid |=
                ZIP_FILE_ATTRIBUTES_VERSION_NEEDED | ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS |
                ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
            attributes->version_needed = 20;
            // General purpose bits 1 and 2 carry the deflate option: level 1 gives 4 (fast), level
            // 9 gives 2 (maximum), level 6 gives 0 (normal); the mask says only these two bits are
            // set here.
            attributes->general_purpose_bit_flags = self->level < 3 ? 4 : self->level > 7 ? 2 : 0;
            attributes->general_purpose_bit_mask = 0x0006;
            attributes->host_system = ZIP_OPSYS_UNIX;
            // The Unix mode goes into the upper 16 bits; the low bit is the DOS read-only flag,
            // set only when the owner cannot write. Mode 0100644 has S_IWUSR, so the low bit is 0.
            attributes->external_file_attributes =
                (self->mode << 16) | ((self->mode & S_IWUSR) ? 0 : 1);
            return sizeof(*attributes);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_FREE:
            // The Precompressed object belongs to m_large, so nothing is freed here.
            return 0; // owned by the writer
        case ZIP_SOURCE_SUPPORTS:
            // The bitmap list is ended by -1.
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

void ZipArchiveWriter::ArchiveDiscarder::operator()(zip *archive) const
{
    zip_discard(archive);
}

ZipArchiveWriter::ZipArchiveWriter() = default;

ZipArchiveWriter::~ZipArchiveWriter()
{
    discard();
}

// Only bare names pass: "a.csv" is accepted, while "dir/a.csv", "c:a", "a\\b" and any name holding
// a NUL are refused.
bool ZipArchiveWriter::isValidEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

// Settings other than 1 and 3, such as 0, 2 or 7, all give level 6.
int ZipArchiveWriter::deflateLevel(int compressionSetting)
{
    switch (compressionSetting) {
    case 1:
        return 1;
    case 3:
        return 9;
    default:
        return 6;
    }
}

ZipResult ZipArchiveWriter::create(const QString &path, const QByteArray &password,
                                   int compressionSetting, ZipEncryption encryption)
{
    // One archive per writer at a time; close() or discard() frees it.
    if (isOpen())
        return ZipResult::failure(ZipError::InvalidArgument,
                                  QStringLiteral("An archive is already being written."));
    // The key bytes travel as a C string.
    if (password.contains('\0'))
        return ZipResult::failure(ZipError::InvalidArgument,
                                  QStringLiteral("The password must not contain a NUL character."));
    // Only checked with a password, as no entry is encrypted without one.
    if (!password.isEmpty() && encryption == ZipEncryption::Aes256 &&
        !zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        return ZipResult::failure(
            ZipError::InvalidArgument,
            QStringLiteral("This build of libzip cannot write AES-256 encrypted archives."));

    // The archive is built under a pending name and replaces the target only in close().
    auto pending = std::make_unique<PendingFile>(path);
    // On this or the next failure the local PendingFile is destroyed on return and the writer
    // stays closed.
    if (!pending->reserve())
        return ZipResult::failure(ZipError::Io,
                                  QStringLiteral("Cannot create the archive \"%1\": %2")
                                      .arg(path, pending->errorString()));
    // TRUNCATE: the reserved empty file is not an archive to read.
    int code = ZIP_ER_OK;
    zip_t *archive =
        zip_open(QFile::encodeName(pending->path()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return ZipResult::failure(
            ZipError::Io,
            QStringLiteral("Cannot create the archive \"%1\": %2").arg(path, libzipMessage(code)));
    // Writer state is set only once every check passed, so a failed create() leaves isOpen()
    // false.
    m_archive.reset(archive);
    m_pending = std::move(pending);
    m_password = password;
    m_level = deflateLevel(compressionSetting);
    m_encryption = encryption;
    return ZipResult::success();
}

ZipResult ZipArchiveWriter::checkNewEntry(const QString &entryName) const
{
    if (!isOpen())
        return notOpen();
    if (!isValidEntryName(entryName))
        return ZipResult::failure(
            ZipError::InvalidArgument,
            QStringLiteral("\"%1\" is not a valid entry name.").arg(entryName));
    // Readers look entries up ignoring ASCII case, so such twins could not be told apart.
    if (m_foldedNames.contains(QString::fromUtf8(entryName.toUtf8().toLower())))
        return ZipResult::failure(
            ZipError::InvalidArgument,
            QStringLiteral("The archive already holds an entry \"%1\".").arg(entryName));
    return ZipResult::success();
}

ZipResult ZipArchiveWriter::addFile(const QString &entryName, const QString &sourceFilePath)
{
    ZipResult checked = checkNewEntry(entryName);
    if (!checked.ok())
        return checked;
    const QFileInfo source(sourceFilePath);
    // Missing paths and directories are both refused here.
    if (!source.isFile())
        return ZipResult::failure(
            ZipError::NotFound,
            QStringLiteral("The file \"%1\" does not exist.").arg(sourceFilePath));
    // The size read now decides between the small and the large path and is the size later checked
    // in compressLargeFiles().
    return addSource(entryName, sourceFilePath, source.size());
}

ZipResult ZipArchiveWriter::addData(const QString &entryName, const QByteArray &data)
{
    ZipResult checked = checkNewEntry(entryName);
    if (!checked.ok())
        return checked;
    // A file source gives the entry its time; a memory source would need an explicit time,
    // which breaks the encryption check byte in the libzip we build on.
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                 QStringLiteral("/rowcrate-entry-XXXXXX"));
    // The bytes must be on disk before libzip reads them in zip_close().
    if (!file->open() || file->write(data) != data.size() || !file->flush())
        return ZipResult::failure(ZipError::Io,
                                  QStringLiteral("Cannot write a temporary file for \"%1\": %2")
                                      .arg(entryName, file->errorString()));
    file->close();
    const QString path = file->fileName();
    // Kept until discard() so the file exists when close() reads it.
    m_dataFiles.push_back(std::move(file));
    return addSource(entryName, path, data.size());
}

ZipResult ZipArchiveWriter::addSource(const QString &entryName, const QString &sourceFilePath,
                                      qint64 size)
{
    // A source of exactly 1048576 bytes takes the parallel path; 1048575 bytes goes through a
    // plain file source.
    if (size >= kParallelBytes)
        return addLargeFile(entryName, sourceFilePath, size);
    zip_t *archive = m_archive.get();
    zip_source_t *source =
        zip_source_file(archive, QFile::encodeName(sourceFilePath).constData(), 0, 0);
    qint64 index = -1;
    const ZipResult added = addToArchive(source, entryName, sourceFilePath, index);
    if (!added.ok())
        return added;
    // A zero-byte entry is stored instead of deflated.
    return setUpEntry(index, entryName, size == 0);
}

ZipResult ZipArchiveWriter::addLargeFile(const QString &entryName, const QString &sourceFilePath,
                                         qint64 size)
{
    zip_t *archive = m_archive.get();
    auto entry = std::make_unique<Precompressed>();
    entry->sourcePath = sourceFilePath;
    entry->size = size;
    // The function source reports time and mode itself, so they are read from the file here.
    struct stat info = {};
    if (::stat(QFile::encodeName(sourceFilePath).constData(), &info) != 0)
        return ZipResult::failure(
            ZipError::NotFound,
            QStringLiteral("The file \"%1\" does not exist.").arg(sourceFilePath));
    entry->mtime = info.st_mtime;
    entry->mode = info.st_mode;
    entry->level = m_level;
    zip_error_init(&entry->error);
    // The source keeps a raw pointer to the heap Precompressed; moving the unique_ptr into m_large
    // later does not move the object.
    zip_source_t *source = zip_source_function(archive, &Precompressed::callback, entry.get());
    qint64 index = -1;
    const ZipResult added = addToArchive(source, entryName, sourceFilePath, index);
    if (!added.ok())
        return added;
    // Only kept once libzip has the entry; on failure the source was freed and the entry is
    // destroyed here.
    m_large.push_back(std::move(entry));
    return setUpEntry(index, entryName, false);
}

ZipResult ZipArchiveWriter::addToArchive(zip_source *source, const QString &entryName,
                                         const QString &sourceFilePath, qint64 &index)
{
    zip_t *archive = m_archive.get();
    // A null source means zip_source_file() failed, and its reason sits on the archive.
    if (!source)
        return ZipResult::failure(
            ZipError::Io, QStringLiteral("Cannot read \"%1\": %2")
                              .arg(sourceFilePath, QString::fromLocal8Bit(zip_strerror(archive))));
    const QByteArray name = entryName.toUtf8();
    index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
        // libzip does not take a source whose adding failed, so it is freed here.
        zip_source_free(source);
        return ZipResult::failure(
            ZipError::InvalidArgument,
            QStringLiteral("Cannot add \"%1\": %2")
                .arg(entryName, QString::fromLocal8Bit(zip_strerror(archive))));
    }
    return ZipResult::success();
}

ZipResult ZipArchiveWriter::setUpEntry(qint64 index, const QString &entryName, bool stored)
{
    zip_t *archive = m_archive.get();
    // The level only matters for deflate; a stored entry passes 0.
    int status = zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                          stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                          stored ? 0 : static_cast<zip_uint32_t>(m_level));
    // The password is handed over as a C string, which create() guarded against embedded NULs.
    if (status == 0 && !m_password.isEmpty()) {
        const zip_uint16_t method =
            m_encryption == ZipEncryption::Aes256 ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
        status = zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), method,
                                         m_password.constData());
    }
    if (status != 0) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
        // The entry is removed so it is not written with half its settings, and its name stays
        // free for another try.
        zip_delete(archive, static_cast<zip_uint64_t>(index));
        return ZipResult::failure(
            ZipError::InvalidArgument,
            QStringLiteral("Cannot set up \"%1\": %2").arg(entryName, reason));
    }
    // The same folding checkNewEntry() tests, so a later twin differing only in case is refused.
    m_foldedNames.insert(QString::fromUtf8(entryName.toUtf8().toLower()));
    return ZipResult::success();
}

ZipResult ZipArchiveWriter::compressLargeFiles()
{
    // The sum of all large files, the total passed to every progress call.
    qint64 total = 0;
    for (const auto &entry : m_large)
        total += entry->size;
    qint64 before = 0;
    for (const auto &entry : m_large) {
        entry->deflated = std::make_unique<QTemporaryFile>(
            QDir::tempPath() + QStringLiteral("/rowcrate-deflate-XXXXXX"));
        if (!entry->deflated->open())
            return ZipResult::failure(ZipError::Io,
                                      QStringLiteral("Cannot write a temporary file: %1")
                                          .arg(entry->deflated->errorString()));
        ParallelDeflater::Progress progress;
        if (m_progress)
            progress = [&](qint64 done, qint64) { return m_progress(before + done, total); };
        const ParallelDeflater::Result deflated =
            ParallelDeflater::deflateFile(entry->sourcePath, *entry->deflated, m_level, progress);
        // A stop from the callback becomes an abandoned archive; close() then discards.
        if (deflated.cancelled)
            return abandoned();
        if (!deflated.ok)
            return ZipResult::failure(ZipError::Io, deflated.errorText);
        // The file must not have changed since it was added: its size is in the archive.
        if (deflated.size != entry->size || !entry->deflated->flush())
            return ZipResult::failure(
                ZipError::Io,
                QStringLiteral("The file \"%1\" changed while it was written into the archive.")
                    .arg(entry->sourcePath));
        // Closed so the source callback can reopen it by name; the object stays alive to keep the
        // file.
        entry->deflated->close();
        entry->crc = deflated.crc;
        entry->compressedSize = deflated.compressedSize;
        before += entry->size;
    }
    return ZipResult::success();
}

ZipResult ZipArchiveWriter::close(const std::function<bool()> &shouldCommit)
{
    if (!isOpen())
        return notOpen();
    // libzip writes no file at all for an archive without entries and would delete the target.
    if (m_foldedNames.isEmpty()) {
        discard();
        return ZipResult::failure(ZipError::InvalidArgument,
                                  QStringLiteral("The archive has no entries."));
    }
    const ZipResult compressed = compressLargeFiles();
    if (!compressed.ok()) {
        discard();
        return compressed;
    }
    // Large entries only need copying now; a stop is still heard while libzip writes.
    if (m_progress) {
        // Deflating is done, so progress is reported as (1, 1); a false answer returns 1, which
        // makes libzip stop zip_close().
        zip_register_cancel_callback_with_state(
            m_archive.get(),
            [](zip_t *, void *state) {
                auto *self = static_cast<ZipArchiveWriter *>(state);
                return self->m_progress(1, 1) ? 0 : 1;
            },
            nullptr, this);
    }
    // libzip writes beside the pending file and renames over it on success (removing its own
    // file on failure); the pending file then replaces the target.
    if (zip_close(m_archive.get()) != 0) {
        // The reason is taken before discard() drops the archive it lives on.
        const QString reason = QString::fromLocal8Bit(zip_strerror(m_archive.get()));
        discard();
        return ZipResult::failure(ZipError::Io,
                                  QStringLiteral("Writing the archive failed: %1").arg(reason));
    }
    (void)m_archive.release(); // closing freed it
    // From here the archive is freed and written beside the target; only the pending file's commit
    // is left.
    ZipResult result = ZipResult::success();
    // Asked after the archive is complete; a no skips commit(), and discard() below then throws
    // the pending file away.
    if (shouldCommit && !shouldCommit())
        result = ZipResult::failure(ZipError::Io, QStringLiteral("The archive was abandoned."));
    else if (!m_pending->commit())
        result = ZipResult::failure(
            ZipError::Io,
            QStringLiteral("Writing the archive failed: %1").arg(m_pending->errorString()));
    // Runs on success as well, freeing the temporary files and resetting the writer for the next
    // create().
    discard();
    return result;
}

// The archive is dropped first so libzip lets go of its sources before the Precompressed entries
// and temporary files they read are destroyed; the password is cleared so a later create() cannot
// reuse it.
void ZipArchiveWriter::discard()
{
    m_archive.reset();
    m_pending.reset();
    m_password.clear();
    m_foldedNames.clear();
    m_dataFiles.clear();
    m_large.clear();
}

} // namespace rowcrate

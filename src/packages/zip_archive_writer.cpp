#include "packages/zip_archive_writer.h"

#include "core/pending_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <zip.h>

namespace rowcrate
{

namespace
{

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

} // namespace

void ZipArchiveWriter::ArchiveDiscarder::operator()(zip *archive) const
{
    zip_discard(archive);
}

ZipArchiveWriter::ZipArchiveWriter() = default;

ZipArchiveWriter::~ZipArchiveWriter()
{
    discard();
}

bool ZipArchiveWriter::isValidEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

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
    if (isOpen())
        return ZipResult::failure(ZipError::InvalidArgument,
                                  QStringLiteral("An archive is already being written."));
    // The key bytes travel as a C string.
    if (password.contains('\0'))
        return ZipResult::failure(ZipError::InvalidArgument,
                                  QStringLiteral("The password must not contain a NUL character."));
    if (!password.isEmpty() && encryption == ZipEncryption::Aes256 &&
        !zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        return ZipResult::failure(
            ZipError::InvalidArgument,
            QStringLiteral("This build of libzip cannot write AES-256 encrypted archives."));

    // The archive is built under a pending name and replaces the target only in close().
    auto pending = std::make_unique<PendingFile>(path);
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
    if (!source.isFile())
        return ZipResult::failure(
            ZipError::NotFound,
            QStringLiteral("The file \"%1\" does not exist.").arg(sourceFilePath));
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
    if (!file->open() || file->write(data) != data.size() || !file->flush())
        return ZipResult::failure(ZipError::Io,
                                  QStringLiteral("Cannot write a temporary file for \"%1\": %2")
                                      .arg(entryName, file->errorString()));
    file->close();
    const QString path = file->fileName();
    m_dataFiles.push_back(std::move(file));
    return addSource(entryName, path, data.size());
}

ZipResult ZipArchiveWriter::addSource(const QString &entryName, const QString &sourceFilePath,
                                      qint64 size)
{
    zip_t *archive = m_archive.get();
    zip_source_t *source =
        zip_source_file(archive, QFile::encodeName(sourceFilePath).constData(), 0, 0);
    if (!source)
        return ZipResult::failure(
            ZipError::Io, QStringLiteral("Cannot read \"%1\": %2")
                              .arg(sourceFilePath, QString::fromLocal8Bit(zip_strerror(archive))));
    const QByteArray name = entryName.toUtf8();
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
        zip_source_free(source);
        return ZipResult::failure(
            ZipError::InvalidArgument,
            QStringLiteral("Cannot add \"%1\": %2")
                .arg(entryName, QString::fromLocal8Bit(zip_strerror(archive))));
    }
    const bool stored = size == 0;
    int status = zip_set_file_compression(archive, index, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                          stored ? 0 : m_level);
    if (status == 0 && !m_password.isEmpty()) {
        const zip_uint16_t method =
            m_encryption == ZipEncryption::Aes256 ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
        status = zip_file_set_encryption(archive, index, method, m_password.constData());
    }
    if (status != 0) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
        zip_delete(archive, index);
        return ZipResult::failure(
            ZipError::InvalidArgument,
            QStringLiteral("Cannot set up \"%1\": %2").arg(entryName, reason));
    }
    m_foldedNames.insert(QString::fromUtf8(name.toLower()));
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
    // libzip writes beside the pending file and renames over it on success (removing its own
    // file on failure); the pending file then replaces the target.
    if (zip_close(m_archive.get()) != 0) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(m_archive.get()));
        discard();
        return ZipResult::failure(ZipError::Io,
                                  QStringLiteral("Writing the archive failed: %1").arg(reason));
    }
    (void)m_archive.release(); // closing freed it
    ZipResult result = ZipResult::success();
    if (shouldCommit && !shouldCommit())
        result = ZipResult::failure(ZipError::Io, QStringLiteral("The archive was abandoned."));
    else if (!m_pending->commit())
        result = ZipResult::failure(
            ZipError::Io,
            QStringLiteral("Writing the archive failed: %1").arg(m_pending->errorString()));
    discard();
    return result;
}

void ZipArchiveWriter::discard()
{
    m_archive.reset();
    m_pending.reset();
    m_password.clear();
    m_foldedNames.clear();
    m_dataFiles.clear();
}

} // namespace rowcrate

/*
 * Creates owner-only scratch files and table folders, either in the system temporary folder or in
 * a given one. A file gets a random eight-digit hexadecimal name and is created exclusively,
 * retrying on clashes; a folder gets a fresh braced GUID and is made once. Failures return an
 * empty string and report through an optional error pointer.
 */
#include "core/temp_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>

namespace rowcrate
{

namespace
{

// Collisions of 32 random bits are rare; a few retries cover them and a full folder ends it.
constexpr int kCreateAttempts = 100;

void setError(QString *error, const QString &message)
{
    // Callers that pass no error pointer just get the empty result.
    if (error)
        *error = message;
}

QString joinPath(const QString &folder, const QString &name)
{
    // Avoids a doubled separator when `folder` already ends in '/'.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString TempFiles::createTempFile(QString *error)
{
    return createTempFile(QDir::tempPath(), error);
}

QString TempFiles::createTempFile(const QString &folder, QString *error)
{
    QString lastError;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        // Zero-padded to eight digits: 0x1A2B becomes "00001A2B.tmp".
        const quint32 number = QRandomGenerator::global()->generate();
        const QString name =
            QString::number(number, 16).rightJustified(8, QLatin1Char('0')).toUpper() +
            QStringLiteral(".tmp");
        const QString path = joinPath(folder, name);
        QFile file(path);
        // NewOnly fails when the name already exists, so an existing file is never reused or
        // truncated.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return path;
        lastError = file.errorString();
        if (!QFileInfo::exists(path))
            break; // not a name clash: the folder itself is the problem
    }
    // Reached after a folder-level failure or after every attempt clashed; the message is the last
    // open error.
    setError(error, lastError);
    return {};
}

QString TempFiles::createTableFolder(QString *error)
{
    return createTableFolder(QDir::tempPath(), error);
}

QString TempFiles::createTableFolder(const QString &folder, QString *error)
{
    const QString name = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    const QString path = joinPath(folder, name);
    // No retry: a fresh GUID is not expected to clash, and mkdir fails rather than reuse an
    // existing folder.
    if (!QDir().mkdir(path,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        setError(error, QStringLiteral("Cannot create the folder %1").arg(path));
        return {};
    }
    return path;
}

} // namespace rowcrate

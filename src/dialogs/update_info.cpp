/*
 * Parses the update information file into UpdateInfo. Header lines are read until the first blank
 * line, each known name fills its field with its own checks, and what follows the blank line is
 * kept as the history. Once the loop ends, each required field is checked, so a file that lacks
 * one fails with a reason naming it.
 */
#include "dialogs/update_info.h"

#include <QList>

namespace rowcrate
{

namespace
{

bool fail(QString *error, const QString &text)
{
    // error is optional; callers that only need the verdict pass nullptr.
    if (error)
        *error = text;
    return false;
}

/// The next line of `file` from `pos` without its line end; `pos` moves past it.
QByteArray nextLine(const QByteArray &file, qsizetype &pos)
{
    qsizetype end = file.indexOf('\n', pos);
    if (end < 0)
        end = file.size();
    QByteArray line = file.mid(pos, end - pos);
    // On a last line without '\n', pos ends one past the size, and the caller's loop stops.
    pos = end + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

bool UpdateInfo::parse(const QByteArray &file, UpdateInfo &info, QString *error)
{
    // Resetting first leaves no fields from an earlier file after a failed parse, and restores
    // setupSize to -1, which marks it as missing.
    info = UpdateInfo{};
    // A UTF-8 byte order mark is skipped so that it does not become part of the first name.
    qsizetype pos = file.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < file.size()) {
        const QByteArray line = nextLine(file, pos);
        if (line.trimmed().isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        // colon <= 0 rejects a line without ':' and also one like ": 1.0", which has no name.
        if (colon <= 0)
            return fail(error,
                        QStringLiteral("Malformed header line: %1").arg(QString::fromUtf8(line)));
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "version") {
            info.version = QString::fromUtf8(value);
        } else if (name == "setup-url") {
            info.setupUrl = QString::fromUtf8(value);
        } else if (name == "setup-size") {
            bool ok = false;
            info.setupSize = value.toLongLong(&ok);
            if (!ok || info.setupSize < 0)
                return fail(error, QStringLiteral("Setup-Size is not a size"));
            if (info.setupSize > kMaxSetupBytes)
                return fail(error,
                            QStringLiteral("Setup-Size is above %1 bytes").arg(kMaxSetupBytes));
        } else if (name == "setup-sha256") {
            info.setupSha256 = QByteArray::fromHex(value);
            // Both lengths are checked because fromHex skips characters that are not hex digits:
            // only exactly 64 digits, all of them valid, give 32 bytes.
            if (info.setupSha256.size() != 32 || value.size() != 64)
                return fail(error, QStringLiteral("Setup-Sha256 is not 64 hexadecimal digits"));
        }
    }
    // pos is already past the blank line here; a file without a blank line has no history.
    if (pos < file.size())
        info.history = file.mid(pos);
    if (info.version.isEmpty())
        return fail(error, QStringLiteral("Version is missing"));
    if (info.setupUrl.isEmpty())
        return fail(error, QStringLiteral("Setup-Url is missing"));
    if (info.setupSize < 0)
        return fail(error, QStringLiteral("Setup-Size is missing"));
    if (info.setupSha256.isEmpty())
        return fail(error, QStringLiteral("Setup-Sha256 is missing"));
    return true;
}

} // namespace rowcrate

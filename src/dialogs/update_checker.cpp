/*
 * Runs one update check at a time as a chain of network replies driven by Qt signals.
 * checkForUpdate requests the information file, informationFileReadyRead collects it under a size
 * cap, and informationFileFinished parses and compares it and asks the beginUpgrade callback.
 * startDownload then streams the setup file into a PendingFile while hashing and counting it, and
 * downloadFinished verifies and commits it. m_reply, m_part and the single-shot time limit are
 * shared by both stages; abort() resets all three and disconnects the old reply, and it is called
 * before each new start and on failures.
 */
#include "dialogs/update_checker.h"

#include "core/pending_file.h"
#include "dialogs/update_address.h"
#include "dialogs/version_number.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <limits>
#include <utility>

namespace rowcrate
{

namespace
{

/// Errors below 100 come from the connection itself rather than from what the server said.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    // ProxyConnectionRefusedError is 101, so HostNotFoundError (3) or TimeoutError (4) count as
    // connection failures while ContentNotFoundError (203) does not; NoError (0) has to be
    // excluded by name.
    return error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

/// Redirects a check follows in a row.
constexpr int kMaxRedirects = 5;
/// What the network layer may hold of a reply before the check has read it.
constexpr qint64 kReadBufferBytes = 256 * 1024;

QString setupFileName(const QUrl &url)
{
    // The last path segment is taken: "/dl/rowcrate_0.2.0.deb" gives "rowcrate_0.2.0.deb". A path
    // ending in '/' gives an empty name, and that, "." or ".." falls back to a fixed name, so the
    // name never stands for the folder itself or its parent.
    const QString name = QFileInfo(url.path()).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("rowcrate-setup");
    return name;
}

} // namespace

UpdateChecker::UpdateChecker(QString currentVersion, QString downloadFolder, QObject *parent)
    : QObject(parent), m_currentVersion(std::move(currentVersion)),
      m_downloadFolder(std::move(downloadFolder)), m_network(new QNetworkAccessManager(this)),
      m_timeLimit(new QTimer(this))
{
    m_timeLimit->setSingleShot(true);
    connect(m_timeLimit, &QTimer::timeout, this, &UpdateChecker::timeLimitReached);
}

QNetworkReply *UpdateChecker::get(const QUrl &url)
{
    QNetworkRequest request(url);
    // This timeout only catches a stall, where no data arrives for stallMs; the overall limit is
    // m_timeLimit, which the callers start before calling get.
    request.setTransferTimeout(m_limits.stallMs);
    // Each redirect is checked against the rules for any address (redirected()).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Forces a fresh fetch from the server rather than a cached copy.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    // Caps the reply's own buffer; together with readyRead draining it, this keeps a large body
    // from piling up in memory before the size checks see it.
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::redirected, this,
            [this, reply](const QUrl &target) { redirected(reply, target); });
    return reply;
}

void UpdateChecker::redirected(QNetworkReply *reply, const QUrl &target)
{
    const QUrl resolved = reply->url().resolved(target);
    if (UpdateAddress::isAllowed(resolved)) {
        // Under UserVerifiedRedirectPolicy the reply follows the redirect only once this signal is
        // emitted.
        Q_EMIT reply->redirectAllowed();
        return;
    }
    // Refused as that address would be refused if it were the configured one.
    const bool downloading = m_part != nullptr;
    abort();
    if (downloading)
        Q_EMIT setupFileLost(m_setupUrl.toString());
    else
        Q_EMIT serverUnreachable(resolved.host().isEmpty() ? resolved.toString() : resolved.host());
}

void UpdateChecker::timeLimitReached()
{
    const bool downloading = m_part != nullptr;
    abort();
    // A download that runs out of time counts as a lost connection; an information request that
    // runs out of time counts as an unreachable server.
    if (downloading)
        Q_EMIT connectionLost();
    else
        Q_EMIT serverUnreachable(m_infoUrl.host());
}

UpdateChecker::~UpdateChecker()
{
    // Drops the reply's connections and discards a half-written setup file before the members are
    // destroyed.
    abort();
}

void UpdateChecker::abort()
{
    m_timeLimit->stop();
    m_infoBytes.clear();
    if (m_reply) {
        // Disconnecting first keeps the finished signal that the cancellation raises from reaching
        // the handlers and reporting a check that was already abandoned.
        m_reply->disconnect(this);
        m_reply->abort();
        // deleteLater rather than delete, because abort() can run inside this reply's own signal
        // handlers.
        m_reply->deleteLater();
    }
    m_reply = nullptr;
    m_part.reset(); // discards the unfinished file
}

void UpdateChecker::checkForUpdate()
{
    abort();
    // A refused address is reported by its host, or by its whole text when it has no host.
    if (!UpdateAddress::isAllowed(m_infoUrl)) {
        Q_EMIT serverUnreachable(m_infoUrl.host().isEmpty() ? m_infoUrl.toString()
                                                            : m_infoUrl.host());
        return;
    }
    m_timeLimit->start(m_limits.informationFileMs);
    m_reply = get(m_infoUrl);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateChecker::informationFileReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateChecker::informationFileFinished);
}

void UpdateChecker::informationFileReadyRead()
{
    // The cap is checked after each chunk, so the held text goes past informationFileBytes by at
    // most about one chunk before the check gives up.
    m_infoBytes += m_reply->readAll();
    if (m_infoBytes.size() > m_limits.informationFileBytes) {
        abort();
        Q_EMIT noInformationFile();
    }
}

void UpdateChecker::informationFileFinished()
{
    // finished can arrive with bytes still buffered; draining them can itself abort over the size
    // cap, which leaves m_reply null.
    if (m_reply && m_reply->bytesAvailable() > 0)
        informationFileReadyRead();
    if (!m_reply)
        return; // refused while draining
    m_timeLimit->stop();
    // m_reply is cleared before any signal, so nothing emitted below sees this reply as the
    // running one. Its error stays readable until the deferred deletion.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const QByteArray file = std::exchange(m_infoBytes, {});
    // An unreachable server is kept apart from one that answered without a usable file, such as a
    // 404 or text that does not parse.
    if (isConnectionFailure(reply->error())) {
        Q_EMIT serverUnreachable(m_infoUrl.host());
        return;
    }
    if (reply->error() != QNetworkReply::NoError || !UpdateInfo::parse(file, m_info)) {
        Q_EMIT noInformationFile();
        return;
    }
    // By number, offered "0.10.0" against running "0.9.3" gives 1 and the check goes on; an equal
    // or older version ends it.
    if (VersionNumber::compare(m_info.version, m_currentVersion) <= 0) {
        Q_EMIT noUpdateAvailable();
        return;
    }
    // The callback can run a modal event loop in which the checker is destroyed; the QPointer
    // detects that, and no member is touched afterwards.
    const QPointer<UpdateChecker> self(this);
    const bool upgrade = m_beginUpgrade && m_beginUpgrade(m_info.history);
    if (!self || !upgrade)
        return;
    m_setupUrl = m_infoUrl.resolved(QUrl(m_info.setupUrl));
    if (!UpdateAddress::isAllowed(m_setupUrl)) {
        Q_EMIT setupFileLost(m_setupUrl.toString());
        return;
    }
    startDownload();
}

QString UpdateChecker::setupFilePath() const
{
    return QDir(m_downloadFolder).filePath(setupFileName(m_setupUrl));
}

void UpdateChecker::startDownload()
{
    // The result of mkpath is not checked; a folder that cannot be made shows up as open() failing
    // below.
    QDir().mkpath(m_downloadFolder);
    m_part = std::make_unique<PendingFile>(setupFilePath());
    if (!m_part->open()) {
        m_part.reset();
        Q_EMIT setupFileLost(m_setupUrl.toString());
        return;
    }
    m_hash.reset();
    m_received = 0;
    m_lastPercent = 0;
    // 0% is reported at once, and m_lastPercent matches it, so the next emission comes at 1%.
    Q_EMIT progress(m_setupUrl.toString(), 0);
    // The limit grows with the promised size: 1,843,200 bytes at 16,384 bytes/s add 112,500 ms to
    // the 60,000 ms base, 172,500 ms in all. The result is clamped to int for QTimer.
    m_timeLimit->start(int(std::min<qint64>(
        std::numeric_limits<int>::max(),
        m_limits.downloadBaseMs + m_info.setupSize * 1000 / m_limits.downloadBytesPerSecond)));
    m_reply = get(m_setupUrl);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateChecker::downloadReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateChecker::downloadFinished);
}

void UpdateChecker::downloadReadyRead()
{
    const QByteArray chunk = m_reply->readAll();
    if (m_received + chunk.size() > m_info.setupSize) {
        // More than the information file promised: not the file it describes.
        loseSetupFile();
        return;
    }
    // A short write loses the file at once, since the bytes on disk would no longer match the
    // bytes being hashed.
    if (m_part->device()->write(chunk) != chunk.size()) {
        loseSetupFile();
        return;
    }
    m_hash.addData(chunk);
    m_received += chunk.size();
    // 921,600 of 1,843,200 bytes gives 50; a promised size of 0 counts as 100. Emitting only on a
    // change gives at most one progress signal per whole percent.
    const int percent = m_info.setupSize > 0 ? int(m_received * 100 / m_info.setupSize) : 100;
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        Q_EMIT progress(m_setupUrl.toString(), percent);
    }
}

void UpdateChecker::loseSetupFile()
{
    abort();
    Q_EMIT setupFileLost(m_setupUrl.toString());
}

void UpdateChecker::downloadFinished()
{
    if (m_reply && m_reply->bytesAvailable() > 0)
        downloadReadyRead();
    if (!m_reply)
        return; // lost while draining
    const QNetworkReply::NetworkError error = m_reply->error();
    // abort() also deletes the unfinished file; the failure is reported as a lost connection, not
    // as a lost file.
    if (isConnectionFailure(error)) {
        abort();
        Q_EMIT connectionLost();
        return;
    }
    m_timeLimit->stop();
    m_reply->deleteLater();
    m_reply = nullptr;
    // All three must hold: no error, exactly the promised byte count, and a SHA-256 equal to
    // Setup-Sha256.
    if (error != QNetworkReply::NoError || m_received != m_info.setupSize ||
        m_hash.result() != m_info.setupSha256) {
        loseSetupFile();
        return;
    }
    // Executable only now that it is known to be the file the information file describes.
    m_part->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                           QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // A failed commit loses the file just like a failed check; target() has to be read before the
    // reset destroys the PendingFile.
    if (!m_part->commit()) {
        loseSetupFile();
        return;
    }
    const QString finalName = m_part->target();
    m_part.reset();
    Q_EMIT endOfUpgrade(finalName);
}

} // namespace rowcrate

#include "dialogs/update_checker.h"

#include "core/pending_file.h"
#include "dialogs/update_address.h"
#include "dialogs/version_number.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace rowcrate
{

namespace
{

/// Errors below 100 come from the connection itself rather than from what the server said.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

QNetworkRequest makeRequest(const QUrl &url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    return request;
}

QString setupFileName(const QUrl &url)
{
    const QString name = QFileInfo(url.path()).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("rowcrate-setup");
    return name;
}

} // namespace

UpdateChecker::UpdateChecker(QString currentVersion, QString downloadFolder, QObject *parent)
    : QObject(parent), m_currentVersion(std::move(currentVersion)),
      m_downloadFolder(std::move(downloadFolder)), m_network(new QNetworkAccessManager(this))
{
}

UpdateChecker::~UpdateChecker()
{
    abort();
}

void UpdateChecker::abort()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply = nullptr;
    m_part.reset(); // discards the unfinished file
}

void UpdateChecker::checkForUpdate()
{
    abort();
    if (!UpdateAddress::isAllowed(m_infoUrl)) {
        Q_EMIT serverUnreachable(m_infoUrl.host().isEmpty() ? m_infoUrl.toString()
                                                            : m_infoUrl.host());
        return;
    }
    m_reply = m_network->get(makeRequest(m_infoUrl, m_timeoutMs));
    connect(m_reply, &QNetworkReply::finished, this, &UpdateChecker::informationFileFinished);
}

void UpdateChecker::informationFileFinished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (isConnectionFailure(reply->error())) {
        Q_EMIT serverUnreachable(m_infoUrl.host());
        return;
    }
    if (reply->error() != QNetworkReply::NoError || !UpdateInfo::parse(reply->readAll(), m_info)) {
        Q_EMIT noInformationFile();
        return;
    }
    if (VersionNumber::compare(m_info.version, m_currentVersion) <= 0) {
        Q_EMIT noUpdateAvailable();
        return;
    }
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
    Q_EMIT progress(m_setupUrl.toString(), 0);
    m_reply = m_network->get(makeRequest(m_setupUrl, m_timeoutMs));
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
    if (m_part->device()->write(chunk) != chunk.size()) {
        loseSetupFile();
        return;
    }
    m_hash.addData(chunk);
    m_received += chunk.size();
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
    if (isConnectionFailure(error)) {
        abort();
        Q_EMIT connectionLost();
        return;
    }
    m_reply->deleteLater();
    m_reply = nullptr;
    if (error != QNetworkReply::NoError || m_received != m_info.setupSize ||
        m_hash.result() != m_info.setupSha256) {
        loseSetupFile();
        return;
    }
    // Executable only now that it is known to be the file the information file describes.
    m_part->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                           QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    if (!m_part->commit()) {
        loseSetupFile();
        return;
    }
    const QString finalName = m_part->target();
    m_part.reset();
    Q_EMIT endOfUpgrade(finalName);
}

} // namespace rowcrate

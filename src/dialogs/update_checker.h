#pragma once

#include "dialogs/update_info.h"

#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace rowcrate
{

class PendingFile;

/**
 * The update component: fetches the information file, compares its version with the running
 * one by number, offers the version history, downloads the setup file and checks it against
 * the size and SHA-256 the information file gives before handing it over. Everything happens
 * on the calling thread's event loop and is reported through the signals below; each check
 * ends with exactly one of serverUnreachable, noInformationFile, noUpdateAvailable, a declined
 * beginUpgrade, setupFileLost, connectionLost or endOfUpgrade.
 *
 * The server is not trusted to end what it starts: a redirect is followed only to an address
 * the check may fetch at all (UpdateAddress::isAllowed), the information file is read up to
 * Limits::informationFileBytes, and each transfer has an overall time limit besides the one for
 * a stall, so a server that sends a byte now and then cannot hold the check open.
 */
class UpdateChecker : public QObject
{
    Q_OBJECT

  public:
    /// Answers the offer of a new version (the raw version-history text): true to download it.
    using BeginUpgrade = std::function<bool(const QByteArray &history)>;

    /// `downloadFolder` receives the setup file; it is made when needed.
    UpdateChecker(QString currentVersion, QString downloadFolder, QObject *parent = nullptr);
    ~UpdateChecker() override;

    void setInformationFileAddress(const QUrl &url) { m_infoUrl = url; }
    QUrl informationFileAddress() const { return m_infoUrl; }
    void setBeginUpgrade(BeginUpgrade answer) { m_beginUpgrade = std::move(answer); }
    /// How long and how much the check lets a server take.
    struct Limits {
        /// A transfer that receives nothing for this long fails.
        int stallMs = 30'000;
        /// The whole information file, from the request on.
        int informationFileMs = 60'000;
        /// The setup file may take this long plus its size at downloadBytesPerSecond.
        int downloadBaseMs = 60'000;
        qint64 downloadBytesPerSecond = 16 * 1024;
        /// The information file is a header and a version history.
        qint64 informationFileBytes = qint64(1) << 20;
    };
    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    /// Starts a check; a check still running is abandoned first. Returns at once.
    void checkForUpdate();
    /// Abandons the running check without raising any event.
    void abort();

  Q_SIGNALS:
    void serverUnreachable(const QString &host);
    void noInformationFile();
    void noUpdateAvailable();
    void progress(const QString &url, int percent);
    void setupFileLost(const QString &url);
    void connectionLost();
    /// The verified, executable setup file is at `setupFile`.
    void endOfUpgrade(const QString &setupFile);

  private:
    QNetworkReply *get(const QUrl &url);
    void redirected(QNetworkReply *reply, const QUrl &target);
    void informationFileReadyRead();
    void informationFileFinished();
    void timeLimitReached();
    void startDownload();
    void downloadReadyRead();
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished();
    void loseSetupFile();
    QString setupFilePath() const;

    QString m_currentVersion;
    QString m_downloadFolder;
    QUrl m_infoUrl;
    QUrl m_setupUrl;
    BeginUpgrade m_beginUpgrade;
    Limits m_limits;
    QTimer *m_timeLimit = nullptr;
    QByteArray m_infoBytes;
    UpdateInfo m_info;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<PendingFile> m_part; ///< the setup file until it is verified
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_received = 0;
    int m_lastPercent = -1;
};

} // namespace rowcrate

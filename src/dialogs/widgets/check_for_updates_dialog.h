#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace rowcrate
{

class UpdateChecker;

/**
 * "Check For Updates": runs one update check 200 ms after it is shown (again on Retry) and
 * reports it in a status line and a memo. The hand-over at the end goes through replaceable
 * functions so tests run without a modal box, a desktop or an exiting program.
 */
class CheckForUpdatesDialog : public QDialog
{
    Q_OBJECT

  public:
    enum class Result {
        ServerUnreachable = 0,
        NoInformationFile = 1,
        NoUpdateAvailable = 2,
        Downloading = 3,
        SetupFileLost = 4,
        ConnectionLost = 5,
        UpdateSkipped = 6,
        /// Downloaded and verified, but the desktop could not open the setup file.
        SetupNotOpened = 7,
    };

    struct Handover {
        /// Offers the version history; true to download. Default: the "Web Update" dialog.
        std::function<bool(const QByteArray &history)> askToUpgrade;
        /// Shows the closing information message.
        std::function<void(const QString &text)> inform;
        /// Hands the verified setup file to the desktop; the reason it could not, or empty.
        std::function<QString(const QString &setupFile)> runSetup;
        /// Shows an error box: its first and second text.
        std::function<void(const QString &firstText, const QString &secondText)> showError;
        /// Ends the program.
        std::function<void()> closeProgram;
    };

    CheckForUpdatesDialog(const QUrl &informationFile, const QString &programVersion,
                          const QString &downloadFolder, Handover handover,
                          QWidget *parent = nullptr);
    ~CheckForUpdatesDialog() override;

    Result resultCode() const { return m_result; }
    UpdateChecker *checker() const { return m_checker; }
    QLabel *statusLabel() const { return m_status; }
    QPlainTextEdit *memo() const { return m_memo; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *closeButton() const { return m_close; }
    QTimer *updateTimer() const { return m_timer; }

    void done(int result) override;

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void timerUpdateTimer();
    void setResult(Result result);
    void refreshStatus();
    void beginUpgrade(bool upgrade);
    void endUpgrade(const QString &setupFile);
    void append(const QString &line);
    void setButtonsEnabled(bool enabled);
    void setBusy(bool busy);

    QUrl m_informationFile;
    QString m_programVersion;
    Handover m_handover;
    UpdateChecker *m_checker = nullptr;
    QLabel *m_status = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_close = nullptr;
    QTimer *m_timer = nullptr;
    QString m_downloadingUrl;
    Result m_result = Result::ServerUnreachable;
    bool m_busy = false;
};

} // namespace rowcrate

/*
 * Runs an update check in a modal dialog and shows how it ended. Showing the dialog, like Retry,
 * arms a 200 ms single-shot timer. Its timeout clears the memo, sets the busy cursor and starts
 * the UpdateChecker; the checker's signals append text and set a Result, which refreshStatus turns
 * into the status text, the button states and the cursor. When a version is offered, the checker
 * calls askToUpgrade, and after a verified download endUpgrade passes the setup file to the
 * Handover callbacks. setBusy pushes the override cursor at most once, and done() and the
 * destructor pop it.
 */
#include "dialogs/widgets/check_for_updates_dialog.h"

#include "core/help_topics.h"
#include "dialogs/update_checker.h"
#include "dialogs/widgets/update_information_dialog.h"
#include "widgetkit/app_icons.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace rowcrate
{

CheckForUpdatesDialog::CheckForUpdatesDialog(const QUrl &informationFile,
                                             const QString &programVersion,
                                             const QString &downloadFolder, Handover handover,
                                             QWidget *parent)
    : QDialog(parent), m_informationFile(informationFile), m_programVersion(programVersion),
      m_handover(std::move(handover))
{
    setObjectName(QStringLiteral("frmCheckForUpdates"));
    setWindowTitle(tr("Check For Updates"));
    setModal(true);
    setFixedSize(459, 298);
    HelpTopics::setContext(this, HelpTopics::kUpdateCheck);
    // Without a question supplied by the caller, the offer is shown in an UpdateInformationDialog,
    // and accepting that dialog means upgrade.
    if (!m_handover.askToUpgrade) {
        m_handover.askToUpgrade = [this](const QByteArray &history) {
            UpdateInformationDialog dialog(this);
            dialog.prepare(history, m_programVersion);
            return dialog.exec() == QDialog::Accepted;
        };
    }

    m_checker = new UpdateChecker(programVersion, downloadFolder, this);
    m_checker->setObjectName(QStringLiteral("autoUpgrade"));
    // The status is updated before the checker learns the answer, so the download that follows
    // starts with the status already at Downloading.
    m_checker->setBeginUpgrade([this](const QByteArray &history) {
        const bool upgrade = m_handover.askToUpgrade(history);
        beginUpgrade(upgrade);
        return upgrade;
    });
    connect(m_checker, &UpdateChecker::serverUnreachable, this, [this](const QString &host) {
        append(tr("Failed to contact web site to retrieve update information: ") + host);
        setResult(Result::ServerUnreachable);
    });
    connect(m_checker, &UpdateChecker::noInformationFile, this, [this] {
        append(tr("The update information file could not be retrieved."));
        setResult(Result::NoInformationFile);
    });
    connect(m_checker, &UpdateChecker::noUpdateAvailable, this, [this] {
        append(tr("The version you are using is the latest version."));
        setResult(Result::NoUpdateAvailable);
    });
    connect(m_checker, &UpdateChecker::progress, this, [this](const QString &url, int percent) {
        // The URL is kept because connectionLost carries none and its message needs it.
        m_downloadingUrl = url;
        // Each step rewrites the memo, so it shows only the current URL and percent.
        m_memo->clear();
        append(tr("Downloading: ") + url);
        append(QStringLiteral("  ") + tr("Progress: ") + QString::number(percent) +
               QLatin1Char('%'));
    });
    connect(m_checker, &UpdateChecker::setupFileLost, this, [this](const QString &url) {
        m_memo->setPlainText(tr("Rowcrate Viewer failed to download the new setup file from "
                                "%1.  Please try again later.")
                                 .arg(url));
        setResult(Result::SetupFileLost);
    });
    connect(m_checker, &UpdateChecker::connectionLost, this, [this] {
        m_memo->setPlainText(tr("Rowcrate Viewer failed to download the new setup file from "
                                "%1.  The connection was lost.  Please try again later.")
                                 .arg(m_downloadingUrl));
        setResult(Result::ConnectionLost);
    });
    connect(m_checker, &UpdateChecker::endOfUpgrade, this, &CheckForUpdatesDialog::endUpgrade);

    auto *picture = new QLabel(this);
    picture->setFixedSize(48, 48);
    picture->setPixmap(AppIcons::pixmap(AppIcons::Picture::About, 48, devicePixelRatioF()));
    m_status = new QLabel(QStringLiteral("..."), this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("mmMemo"));
    m_memo->setReadOnly(true);
    m_memo->installEventFilter(this);
    m_retry = new QPushButton(tr("Retry"), this);
    m_retry->setObjectName(QStringLiteral("btnRetry"));
    m_retry->setDefault(true);
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timerUpdate"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &CheckForUpdatesDialog::timerUpdateTimer);
    // Retry goes through the same timer as the first check, so each check starts from an emptied
    // memo.
    connect(m_retry, &QPushButton::clicked, m_timer, qOverload<>(&QTimer::start));

    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(m_status, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);
}

CheckForUpdatesDialog::~CheckForUpdatesDialog()
{
    setBusy(false);
}

void CheckForUpdatesDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    // The address is set on each show, before the timer starts the check.
    m_checker->setInformationFileAddress(m_informationFile);
    m_timer->start();
}

void CheckForUpdatesDialog::done(int result)
{
    m_timer->stop();
    // Abandoning the check raises no signal, so nothing updates the dialog once it is done.
    m_checker->abort();
    setBusy(false);
    QDialog::done(result);
}

bool CheckForUpdatesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only the key release is handled, and it rejects the dialog just as Close does.
    if (watched == m_memo && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CheckForUpdatesDialog::timerUpdateTimer()
{
    m_timer->stop();
    setButtonsEnabled(false);
    m_memo->clear();
    // Pending events other than user input are processed so that the cleared memo and the disabled
    // buttons paint before the check begins; the second call does the same for the status text and
    // the cursor.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_status->setText(tr("Checking for updates ..."));
    setBusy(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The check answers through the checker's signals; the cursor stays busy until one does.
    m_checker->checkForUpdate();
}

void CheckForUpdatesDialog::beginUpgrade(bool upgrade)
{
    if (upgrade) {
        setButtonsEnabled(false);
        setResult(Result::Downloading);
        return;
    }
    // Accepting goes through the event loop rather than happening at once, because this runs
    // inside the checker's callback.
    append(tr("Update skipped"));
    setResult(Result::UpdateSkipped);
    // Already the latest version, or declined: nothing more to show here.
    QTimer::singleShot(0, this, &QDialog::accept);
}

void CheckForUpdatesDialog::setResult(Result result)
{
    m_result = result;
    refreshStatus();
}

void CheckForUpdatesDialog::endUpgrade(const QString &setupFile)
{
    // The cursor that Downloading made busy is released before the handover callbacks, which may
    // show message boxes.
    setBusy(false);
    // The setup file is handed over first: the program promises to close only once it has
    // been, and stays open to say where the file is when the desktop cannot open it.
    const QString reason = m_handover.runSetup ? m_handover.runSetup(setupFile) : QString();
    if (!reason.isEmpty()) {
        m_memo->setPlainText(tr("The new setup file was downloaded to %1, but it could not be "
                                "opened: %2  Open it from there to install the update.")
                                 .arg(QDir::toNativeSeparators(setupFile), reason));
        // SetupNotOpened falls to the default case of refreshStatus: "Failed with errors", with
        // the buttons enabled again.
        setResult(Result::SetupNotOpened);
        if (m_handover.showError)
            m_handover.showError(tr("The update could not be started."), m_memo->toPlainText());
        return;
    }
    if (m_handover.inform)
        m_handover.inform(tr("Rowcrate Viewer will now close to allow the update to "
                             "proceed.  Once the update has completed, Rowcrate Viewer "
                             "will restart."));
    if (m_handover.closeProgram)
        m_handover.closeProgram();
}

void CheckForUpdatesDialog::refreshStatus()
{
    // Each refresh pops the cursor first, so only Downloading leaves it busy.
    setBusy(false);
    switch (m_result) {
    case Result::NoUpdateAvailable:
    case Result::UpdateSkipped:
        m_status->setText(tr("Completed"));
        setButtonsEnabled(true);
        break;
    case Result::Downloading:
        m_status->setText(tr("Downloading updates..."));
        setButtonsEnabled(false);
        setBusy(true);
        break;
    // ServerUnreachable, NoInformationFile, SetupFileLost, ConnectionLost and SetupNotOpened land
    // here.
    default:
        m_status->setText(tr("Failed with errors"));
        setButtonsEnabled(true);
        break;
    }
}

void CheckForUpdatesDialog::append(const QString &line)
{
    m_memo->appendPlainText(line);
}

void CheckForUpdatesDialog::setButtonsEnabled(bool enabled)
{
    m_retry->setEnabled(enabled);
    m_close->setEnabled(enabled);
}

void CheckForUpdatesDialog::setBusy(bool busy)
{
    // setOverrideCursor stacks, so the guard keeps each push paired with exactly one restore.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace rowcrate

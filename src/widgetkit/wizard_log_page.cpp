#include "widgetkit/wizard_log_page.h"

#include "core/log_line.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizard>

namespace rowcrate
{

WizardLogPage::WizardLogPage(QWidget *parent) : QWizardPage(parent)
{
    setObjectName(QStringLiteral("pageComplete"));
    auto *layout = new QVBoxLayout(this);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("mmLog"));
    m_log->setReadOnly(true);
    // Long lines (file names) wrap, so the newest lines never scroll out of sight sideways.
    m_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(m_log, 1);
    m_buttons = new QHBoxLayout;
    layout->addLayout(m_buttons);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timerExport"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kExportDelayMs);
    connect(m_timer, &QTimer::timeout, this, &WizardLogPage::timerExportTimer);
}

void WizardLogPage::initializePage()
{
    // Running from this moment: in the pause before the work starts "< &Back" and "&Finish"
    // could otherwise leave the page, and the work would then run behind another one.
    setRunning(true);
    // The page paints before the work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_timer->start();
}

void WizardLogPage::timerExportTimer()
{
    m_timer->stop();
    if (m_run)
        m_run();
    if (m_running)
        setRunning(false);
}

bool WizardLogPage::isComplete() const
{
    return !m_running;
}

void WizardLogPage::log(const QString &message)
{
    m_log->appendPlainText(LogLine::format(QDateTime::currentDateTime(), message));
    m_log->moveCursor(QTextCursor::End);
    m_log->ensureCursorVisible();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WizardLogPage::clearLog()
{
    m_log->clear();
}

void WizardLogPage::setRunning(bool running)
{
    m_running = running;
    Q_EMIT completeChanged();
    applyBackButton();
}

void WizardLogPage::applyBackButton()
{
    // The wizard sets "< &Back" on its own whenever it lays itself out again, which a
    // repaint during the run can bring about: the button is held off while the run lasts.
    QWizard *owner = wizard();
    if (!owner)
        return;
    QAbstractButton *back = owner->button(QWizard::BackButton);
    if (m_backButton != back) {
        if (m_backButton)
            m_backButton->removeEventFilter(this);
        m_backButton = back;
        back->installEventFilter(this);
    }
    if (m_running)
        back->setEnabled(false);
}

bool WizardLogPage::eventFilter(QObject *watched, QEvent *event)
{
    // The event type first: while the button is being destroyed the guarded pointer must not
    // be read as a button any more.
    if (m_running && event->type() == QEvent::EnabledChange && watched == m_backButton &&
        m_backButton->isEnabled())
        m_backButton->setEnabled(false);
    return QWizardPage::eventFilter(watched, event);
}

} // namespace rowcrate

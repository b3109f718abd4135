#pragma once

#include <QPointer>
#include <QWizardPage>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QPlainTextEdit;
class QTimer;

namespace rowcrate
{

/**
 * The last page of both wizards (`pageComplete`): the read-only log `mmLog` in a fixed-pitch
 * font and the one-shot timer `timerExport` (200 ms). Entering the page lets it paint, then
 * starts the timer; the timer's tick runs the wizard's work once.
 *
 * From entering the page until the work has ended (setRunning(true)) "< &Back" and "&Finish"
 * are disabled and the wizard cannot be closed. Each log line is stamped (LogLine), the caret
 * follows the end and pending paint events are processed so the log stays current; user input
 * waits until the run ends.
 */
class WizardLogPage : public QWizardPage
{
    Q_OBJECT

  public:
    static constexpr int kExportDelayMs = 200;

    explicit WizardLogPage(QWidget *parent = nullptr);

    /// The work the timer starts.
    void setRun(std::function<void()> run) { m_run = std::move(run); }

    void initializePage() override;
    bool isComplete() const override;

    void log(const QString &message);
    void clearLog();
    void setRunning(bool running);
    bool isRunning() const { return m_running; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    QPlainTextEdit *logEdit() const { return m_log; }
    QTimer *exportTimer() const { return m_timer; }
    /// A row under the log for buttons of the wizard's own.
    QHBoxLayout *buttonRow() const { return m_buttons; }

  private:
    void timerExportTimer();
    void applyBackButton();

    QPlainTextEdit *m_log = nullptr;
    QTimer *m_timer = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    std::function<void()> m_run;
    QPointer<QAbstractButton> m_backButton;
    bool m_running = false;
};

} // namespace rowcrate

/*
 * Drives a window-modal QProgressDialog from begin() to end(), keeping a WorkInputGuard alive for
 * the same span; advance() scales progress into kSteps and reports Cancel.
 */
#include "widgetkit/progress_dialog_display.h"

#include "widgetkit/work_input_guard.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace rowcrate
{

ProgressDialogDisplay::ProgressDialogDisplay() = default;
ProgressDialogDisplay::~ProgressDialogDisplay() = default;

void ProgressDialogDisplay::begin(QWidget *owner, const QString &label, qint64 total)
{
    Q_UNUSED(total);
    m_guard = std::make_unique<WorkInputGuard>();
    m_dialog = std::make_unique<QProgressDialog>(label, QObject::tr("Cancel"), 0, kSteps, owner);
    m_guard->setAllowed(m_dialog.get());
    m_dialog->setObjectName(QStringLiteral("frmProgress"));
    m_dialog->setWindowTitle(QCoreApplication::applicationName());
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(kShowAfterMs);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

bool ProgressDialogDisplay::advance(qint64 done, qint64 total)
{
    // Before begin() or after end() there is no dialog, so the work carries on and cannot be
    // cancelled.
    if (!m_dialog)
        return true;
    // Example: 250 of 1000 gives step 250, a total of 0 gives 0, and 1000 of 1000 is held at 999
    // by the cap below.
    const int step = total > 0 ? static_cast<int>(done * kSteps / total) : 0;
    // A window-modal dialog lets pending events run in setValue(); the extra call keeps
    // the window painted before the dialog appears.
    m_dialog->setValue(std::min(step, kSteps - 1));
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

void ProgressDialogDisplay::end()
{
    // Frees the dialog first, then the guard that let its input through.
    m_dialog.reset();
    m_guard.reset();
}

} // namespace rowcrate

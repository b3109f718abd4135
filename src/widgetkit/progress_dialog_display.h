#pragma once

#include "widgetkit/progress_display.h"

#include <memory>

class QProgressDialog;

namespace rowcrate
{

class WorkInputGuard;

/**
 * Progress in a window-modal progress dialog with a Cancel button, shown only when the
 * operation lasts longer than half a second. From begin() to end() a WorkInputGuard keeps all
 * input but the dialog's away and puts off closing a window, also in the half second before
 * the dialog shows: the events advance() lets run cannot free or change what the work reads.
 */
class ProgressDialogDisplay : public ProgressDisplay
{
  public:
    static constexpr int kShowAfterMs = 500;
    static constexpr int kSteps = 1000;

    ProgressDialogDisplay();
    ~ProgressDialogDisplay() override;

    void begin(QWidget *owner, const QString &label, qint64 total) override;
    bool advance(qint64 done, qint64 total) override;
    void end() override;

  private:
    std::unique_ptr<QProgressDialog> m_dialog;
    std::unique_ptr<WorkInputGuard> m_guard;
};

} // namespace rowcrate

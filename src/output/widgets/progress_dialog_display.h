#pragma once

#include "output/widgets/progress_display.h"

#include <memory>

class QProgressDialog;

namespace rowcrate
{

/**
 * Progress in a window-modal progress dialog with a Cancel button, shown only when the
 * operation lasts longer than half a second.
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
};

} // namespace rowcrate

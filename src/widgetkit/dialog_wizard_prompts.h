/*
 * Declares the WizardPrompts implementation backed by Qt's standard modal dialogs; each override
 * blocks until the user answers or, for pause, until the time passes.
 */
#pragma once

#include "widgetkit/wizard_prompts.h"

namespace rowcrate
{

/// WizardPrompts through QMessageBox and QFileDialog.
class DialogWizardPrompts : public WizardPrompts
{
  public:
    void warning(QWidget *parent, const QString &text) override;
    bool confirm(QWidget *parent, const QString &text) override;
    void notice(QWidget *parent, const QString &text) override;
    QString saveFileName(QWidget *parent, const QString &current, const QString &pipeFilter,
                         int filterIndex, const QString &defaultSuffix) override;
    void pause(int milliseconds) override;
};

} // namespace rowcrate

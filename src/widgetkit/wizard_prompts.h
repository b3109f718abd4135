#pragma once

#include <QString>

class QWidget;

namespace rowcrate
{

/**
 * The questions, warnings, file choices and waits of the wizards: everything that would stop a
 * test. DialogWizardPrompts shows the platform's standard dialogs; tests answer from a script.
 */
class WizardPrompts
{
  public:
    virtual ~WizardPrompts() = default;

    /// A warning with an OK button.
    virtual void warning(QWidget *parent, const QString &text) = 0;
    /// A question with Yes and No; true for Yes.
    virtual bool confirm(QWidget *parent, const QString &text) = 0;
    /// A notice with the question icon and an OK button.
    virtual void notice(QWidget *parent, const QString &text) = 0;
    /// A file to write, starting from `current`; empty when cancelled. `pipeFilter` is
    /// "label|patterns|..." with `filterIndex` (1-based) chosen first.
    virtual QString saveFileName(QWidget *parent, const QString &current, const QString &pipeFilter,
                                 int filterIndex, const QString &defaultSuffix) = 0;
    /// Waits `milliseconds`, repainting but taking no input.
    virtual void pause(int milliseconds) = 0;
};

} // namespace rowcrate

#pragma once

#include "widgetkit/script_save_prompter.h"

namespace rowcrate
{

/**
 * The save dialog of "Save SQL script as..." (`dlgSaveScript`): resizable, the "All files"
 * filter first and "SQL script file (*.sql)" preselected, no default extension and no question
 * before an existing file is replaced. Remembers the last folder for the rest of the run.
 */
class DialogScriptSavePrompter : public ScriptSavePrompter
{
  public:
    QString saveScriptFile(QWidget *parent) override;

  private:
    QString m_folder;
};

} // namespace rowcrate

#pragma once

#include "app/widgets/file_prompter.h"

namespace rowcrate
{

/**
 * File prompts through the desktop's file dialog: resizable, existing files only, the
 * "All files" filter first and the file type's own filter preselected, centred over the window
 * that asks (also while that window is still being maximised). Remembers the last folder per
 * prompt for the rest of the run.
 */
class DialogFilePrompter : public FilePrompter
{
  public:
    QString openPackageFile(QWidget *parent) override;
    QString openScriptFile(QWidget *parent) override;

  private:
    QString m_packageFolder;
    QString m_scriptFolder;
};

} // namespace rowcrate

#pragma once

#include "app/widgets/main_window_commands.h"

#include <QString>

namespace rowcrate
{

class HelpService;
class SettingsStore;
class ShellHelpers;

/**
 * The main window's commands as the running program carries them out: the update check and
 * the user manual.
 */
class ViewerCommands : public MainWindowCommands
{
  public:
    ViewerCommands(SettingsStore &settings, ShellHelpers &shell, HelpService &help,
                   QString downloadFolder);

    void checkForUpdates(QWidget *mainWindow) override;
    void showHelpContents(QWidget *mainWindow) override;

  private:
    SettingsStore &m_settings;
    ShellHelpers &m_shell;
    HelpService &m_help;
    QString m_downloadFolder;
};

} // namespace rowcrate

#include "app/widgets/viewer_commands.h"

#include "app/widgets/apply_font_fix.h"
#include "app/widgets/help_service.h"
#include "dialogs/shell_helpers.h"
#include "dialogs/update_address.h"
#include "dialogs/widgets/check_for_updates_dialog.h"

#include <QMessageBox>
#include <QMetaObject>

namespace rowcrate
{

ViewerCommands::ViewerCommands(SettingsStore &settings, ShellHelpers &shell, HelpService &help,
                               QString downloadFolder)
    : m_settings(settings), m_shell(shell), m_help(help),
      m_downloadFolder(std::move(downloadFolder))
{
}

void ViewerCommands::checkForUpdates(QWidget *mainWindow)
{
    bool closeProgram = false;
    CheckForUpdatesDialog *dialog = nullptr;
    CheckForUpdatesDialog::Handover handover;
    handover.inform = [&dialog](const QString &text) {
        QMessageBox::information(dialog, QStringLiteral("Rowcrate Viewer"), text);
    };
    handover.runSetup = [this](const QString &setupFile) { m_shell.openLink(setupFile); };
    handover.closeProgram = [&closeProgram, &dialog] {
        closeProgram = true;
        dialog->accept();
    };
    CheckForUpdatesDialog box(UpdateAddress::informationFile(m_settings),
                              QStringLiteral(ROWCRATE_VERSION), m_downloadFolder,
                              std::move(handover), mainWindow);
    dialog = &box;
    applyFontFix(&box);
    box.exec();
    if (closeProgram && mainWindow)
        QMetaObject::invokeMethod(mainWindow, "close", Qt::QueuedConnection);
}

void ViewerCommands::showHelpContents(QWidget *mainWindow)
{
    (void)mainWindow;
    m_help.showContents();
}

} // namespace rowcrate

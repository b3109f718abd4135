/*
 * Carries out the main window's commands through injected services. The update check builds its
 * dialog with callbacks for messages, running setup and closing the program. Options and the two
 * wizards are built on the stack, given the dialog services and shown through m_presenter, which
 * defaults to exec(). The search commands forward to the search window once one is set. Commands
 * that need dialog services return silently until options, messages and prompts are all set.
 */
#include "app/widgets/viewer_commands.h"

#include "app/widgets/help_service.h"
#include "core/message_service.h"
#include "core/shell_helpers.h"
#include "dialogs/update_address.h"
#include "dialogs/widgets/check_for_updates_dialog.h"
#include "dialogs/widgets/options_dialog.h"
#include "output/widgets/export_to_db_wizard.h"
#include "packages/widgets/create_package_wizard.h"
#include "sqleditor/widgets/search_replace_dialog.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/query_window_base.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QTabWidget>

namespace rowcrate
{

namespace
{

QWidget *ownerOf(QTabWidget *tabs)
{
    // Wizards are parented to the tab widget's top-level window, or to nothing when there are no
    // tabs.
    return tabs ? tabs->window() : nullptr;
}

QsciScintilla *sqlEditorOf(const QueryWindowBase &window)
{
    return qobject_cast<QsciScintilla *>(window.sqlEditor());
}

} // namespace

ViewerCommands::ViewerCommands(SettingsStore &settings, ShellHelpers &shell, HelpService &help,
                               QString downloadFolder)
    : m_settings(settings), m_shell(shell), m_help(help),
      m_downloadFolder(std::move(downloadFolder)),
      m_presenter([](QDialog &dialog) { return dialog.exec(); })
{
}

void ViewerCommands::checkForUpdates(QWidget *mainWindow)
{
    bool closeProgram = false;
    CheckForUpdatesDialog *dialog = nullptr;
    CheckForUpdatesDialog::Handover handover;
    // The callbacks capture dialog by reference; it is set to the box just after the box is built,
    // and closeProgram dereferences it.
    handover.inform = [&dialog](const QString &text) {
        QMessageBox::information(dialog, QStringLiteral("Rowcrate Viewer"), text);
    };
    handover.runSetup = [this](const QString &setupFile) { return m_shell.tryOpen(setupFile); };
    handover.showError = [this](const QString &firstText, const QString &secondText) {
        if (m_dialogs.messages)
            m_dialogs.messages->showErrorBox(firstText, secondText);
    };
    handover.closeProgram = [&closeProgram, &dialog] {
        closeProgram = true;
        // Accepting ends exec(), so the close request below is made only after the dialog is
        // finished.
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

bool ViewerCommands::hasDialogServices() const
{
    // progress is optional and is therefore not required here.
    return m_dialogs.options && m_dialogs.messages && m_dialogs.prompts;
}

void ViewerCommands::showOptions(QWidget *mainWindow)
{
    if (!hasDialogServices())
        return;
    OptionsDialog dialog(*m_dialogs.options, m_settings, mainWindow);
    dialog.setOwnerWindow(mainWindow);
    m_presenter(dialog);
}

void ViewerCommands::createPackage(const QList<DataSetCandidate> &candidates, QTabWidget *tabs)
{
    if (!hasDialogServices())
        return;
    CreatePackageWizard::Services services;
    services.settings = &m_settings;
    services.options = m_dialogs.options;
    services.prompts = m_dialogs.prompts;
    services.messages = m_dialogs.messages;
    services.progress = m_dialogs.progress;
    CreatePackageWizard wizard(services, ownerOf(tabs));
    wizard.addDataSets(candidates);
    wizard.setQueryWindowTabs(tabs);
    // The wizard is a local and is freed when the presenter returns.
    m_presenter(wizard);
}

void ViewerCommands::exportToDatabase(const QList<DataSetCandidate> &candidates, QTabWidget *tabs)
{
    if (!hasDialogServices())
        return;
    ExportToDbWizard::Services services;
    services.settings = &m_settings;
    services.prompts = m_dialogs.prompts;
    services.messages = m_dialogs.messages;
    services.shell = &m_shell;
    ExportToDbWizard wizard(services, ownerOf(tabs));
    wizard.addDataSets(candidates);
    wizard.setQueryWindowTabs(tabs);
    m_presenter(wizard);
}

void ViewerCommands::searchReplace(QueryWindowBase &window)
{
    if (m_search)
        m_search->openFor(sqlEditorOf(window));
}

void ViewerCommands::repeatLastSearch(QueryWindowBase &window)
{
    if (m_search)
        m_search->repeat(sqlEditorOf(window));
}

} // namespace rowcrate

#pragma once

#include "app/widgets/main_window_commands.h"

#include <QString>

#include <functional>

class QDialog;

namespace rowcrate
{

class HelpService;
class MessageService;
class ProgressDisplay;
class SearchReplaceDialog;
class SettingsStore;
class ShellHelpers;
class WizardPrompts;
struct OptionValues;

/**
 * The main window's commands as the running program carries them out: the update check, the
 * user manual, "Options", "Create Rowcrate package" and "Export to SQLite database", and the
 * search window (Ctrl+F opens it on the active query window's SQL editor, F3 repeats its search
 * there; both do nothing until setSearchWindow()). "Options" and the two wizards create their
 * dialog over the main window, show it modally through the presenter (exec() unless a test
 * installs another) and free it; they need setDialogServices().
 * Every service must outlive this object.
 */
class ViewerCommands : public MainWindowCommands
{
  public:
    /// What the options dialog and the wizards work with.
    struct DialogServices {
        OptionValues *options = nullptr;
        MessageService *messages = nullptr;
        WizardPrompts *prompts = nullptr;
        /// Progress and Cancel while a wizard writes; optional.
        ProgressDisplay *progress = nullptr;
    };
    using Presenter = std::function<int(QDialog &)>;

    ViewerCommands(SettingsStore &settings, ShellHelpers &shell, HelpService &help,
                   QString downloadFolder);

    void setDialogServices(const DialogServices &services) { m_dialogs = services; }
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    /// The search window; not owned.
    void setSearchWindow(SearchReplaceDialog *window) { m_search = window; }

    void checkForUpdates(QWidget *mainWindow) override;
    void showHelpContents(QWidget *mainWindow) override;
    void showOptions(QWidget *mainWindow) override;
    void createPackage(const QList<DataSetCandidate> &candidates, QTabWidget *tabs) override;
    void exportToDatabase(const QList<DataSetCandidate> &candidates, QTabWidget *tabs) override;
    void searchReplace(QueryWindowBase &window) override;
    void repeatLastSearch(QueryWindowBase &window) override;

  private:
    bool hasDialogServices() const;

    SettingsStore &m_settings;
    ShellHelpers &m_shell;
    HelpService &m_help;
    QString m_downloadFolder;
    DialogServices m_dialogs;
    Presenter m_presenter;
    SearchReplaceDialog *m_search = nullptr;
};

} // namespace rowcrate

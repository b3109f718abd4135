/*
 * Starts the viewer. It resolves and creates its folders, builds the application, the settings and
 * every shared service as local objects of main, wires them by reference into the query window
 * factory and the main window, runs the event loop and returns its exit code. Declaration order is
 * the ownership order: each service is made before whatever holds a pointer to it, and because
 * locals are destroyed in reverse order, it outlives that holder.
 */
#include "app/startup_arguments.h"
#include "app/termination_signals.h"
#include "app/widgets/dialog_file_prompter.h"
#include "app/widgets/help_service.h"
#include "app/widgets/main_window.h"
#include "app/widgets/package_open_controller.h"
#include "app/widgets/viewer_application.h"
#include "app/widgets/viewer_commands.h"
#include "core/app_paths.h"
#include "core/help_topics.h"
#include "core/message_texts.h"
#include "core/settings_section.h"
#include "core/settings_store.h"
#include "core/shell_helpers.h"
#include "core/system_desktop_shell.h"
#include "core/table_folder_lock.h"
#include "core/temp_file_list.h"
#include "output/widgets/dialog_export_prompts.h"
#include "output/widgets/export_command.h"
#include "output/widgets/output_commands.h"
#include "output/widgets/print_command.h"
#include "packages/widgets/password_dialog.h"
#include "query/widgets/query_window.h"
#include "query/widgets/shell_link_opener.h"
#include "sqleditor/widgets/dialog_script_save_prompter.h"
#include "sqleditor/widgets/search_replace_dialog.h"
#include "sqleditor/widgets/sql_lexer.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/dialog_wizard_prompts.h"
#include "widgetkit/message_box.h"
#include "widgetkit/package_load_progress_dialog.h"
#include "widgetkit/progress_dialog_display.h"
#include "widgetkit/question_box.h"

#include <QDateTime>
#include <QDir>

using namespace rowcrate;

int main(int argc, char **argv)
{
    const QDateTime started = QDateTime::currentDateTime();
    // Folders first: the settings file lives in one of them.
    const AppPaths paths = AppPaths::resolveSystem();
    paths.createFolders();

    // The application object comes after the folders but before any widget, as Qt needs it to
    // exist before widgets are made.
    ViewerApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rowcrate Viewer"));
    QApplication::setOrganizationName(QStringLiteral("Quillmark"));
    QApplication::setWindowIcon(AppIcons::icon(AppIcons::Picture::PackageWindow));
    // Caught from here on; acted on once the event loop runs (connected below).
    TerminationSignals termination;
    // Table folders of runs that crashed or were killed.
    TableFolderLock::removeAbandoned(QDir::tempPath(), started);

    // Destroyed last, after every window: deletes the files handed to other programs.
    TempFileList tempFiles;
    SettingsStore settings(paths.settingsFile);
    // Options are read once here; the Options dialog and the main window work on this one copy
    // through pointers.
    OptionValues options = SettingsSection(settings).loadOptions();
    const QString supportAddress = MessageTexts::supportAddress(settings);

    MessageBox messageBox(supportAddress);
    QuestionBox questions;
    SystemDesktopShell desktop;
    ShellHelpers shell(desktop, messageBox);
    // Links clicked in a message box are opened through the shell helpers.
    QObject::connect(&messageBox, &MessageBox::openLinkRequested,
                     [&shell](const QString &link) { shell.openLink(link); });
    DialogFilePrompter files;
    PasswordDialog passwordDialog;
    // The opener asks for a password through the dialog, which fills the byte array it is given;
    // the lambda returns the dialog's answer.
    PackageOpenController packageOpener(messageBox, [&passwordDialog](QByteArray &password) {
        return passwordDialog.prompt(password);
    });

    // Shared by every query window's SQL editor; outlives them all.
    SqlLexer lexer;
    ShellLinkOpener linkOpener(shell);
    QueryWindow::Services queryServices;
    queryServices.settings = &settings;
    queryServices.messages = &messageBox;
    queryServices.lexer = &lexer;
    // Files that a query window writes for other programs are listed so that tempFiles deletes
    // them at exit.
    queryServices.registerTempFile = [&tempFiles](const QString &path) {
        tempFiles.addTempFile(path);
    };
    queryServices.linkOpener = &linkOpener;
    PackageLoadProgressDialog loadProgress;
    queryServices.loadProgress = &loadProgress;
    // Ended by the session or a terminal: a load stops at its next step and every event loop,
    // modal dialogs' included, ends, so the windows and their table folders go the usual way.
    QObject::connect(&termination, &TerminationSignals::received, &loadProgress,
                     [&loadProgress](int signal) {
                         loadProgress.cancel();
                         // The exit code follows the shell convention of 128 plus the signal
                         // number, so signal 15 gives 143.
                         QCoreApplication::exit(128 + signal);
                     });
    DialogExportPrompts exportPrompts;
    ProgressDialogDisplay outputProgress;
    ExportCommand exportCommand(settings, messageBox, exportPrompts, outputProgress);
    PrintCommand printCommand(paths.reportSettingsFile, messageBox, exportPrompts, outputProgress);
    OutputCommands outputCommands(exportCommand, printCommand);
    queryServices.output = &outputCommands;
    DialogScriptSavePrompter scriptSavePrompter;
    queryServices.scriptSavePrompter = &scriptSavePrompter;
    // The services hold pointers to the objects above, which are all declared earlier and so
    // outlive the factory and its windows.
    QueryWindow::Factory queryWindows(queryServices);

    MainWindowServices services;
    services.settings = &settings;
    services.messages = &messageBox;
    services.shell = &shell;
    services.files = &files;
    services.packageOpener = &packageOpener;
    services.queryWindows = &queryWindows;
    services.options = &options;
    services.questions = &questions;
    services.supportAddress = supportAddress;
    HelpService help(HelpTopics::findManual(QCoreApplication::applicationDirPath()), shell,
                     messageBox);
    // Installed on the application so the help service sees events for every window.
    app.installEventFilter(&help);
    ViewerCommands commands(settings, shell, help,
                            paths.localDataFolder + QStringLiteral("Updates/"));
    DialogWizardPrompts wizardPrompts;
    commands.setDialogServices({&options, &messageBox, &wizardPrompts, &outputProgress});
    MainWindow mainWindow(services);
    mainWindow.setCommands(&commands);
    // Made once, hidden until called; owned by the main window, which it stays above.
    commands.setSearchWindow(new SearchReplaceDialog(settings, &mainWindow));

    // Set only after mainWindow is built, as these three each take the window itself as their
    // owner.
    messageBox.setOwnerWindow(&mainWindow);
    passwordDialog.setOwnerWindow(&mainWindow);
    questions.setOwnerWindow(&mainWindow);
    applyFontFix(&messageBox);
    app.setErrorReporter(
        [&messageBox](const QString &message) { messageBox.showErrorBox(message, {}); });

    mainWindow.setStartupFiles(
        StartupArguments::packageFiles(QApplication::arguments().mid(1), QDir::currentPath()));
    mainWindow.show();
    const int result = ViewerApplication::exec();
    // The reporter and the help filter point at objects declared after app, which are therefore
    // destroyed before it. Both are detached once the loop returns so that app never reaches them
    // during teardown.
    app.setErrorReporter({});
    app.removeEventFilter(&help);
    return result;
}

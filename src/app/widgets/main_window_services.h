#pragma once

#include <QString>

namespace rowcrate
{

class FilePrompter;
class MainWindowCommands;
class MessageService;
class PackageOpener;
class QuestionService;
class QueryWindowFactory;
class SettingsStore;
class ShellHelpers;
struct OptionValues;

/**
 * The services a MainWindow works with; none is owned by it and each must outlive it.
 * `settings`, `messages` and `shell` are required. Without a factory no query window can be
 * created, without an opener opening a package does nothing, without a prompter the open
 * commands ask for nothing, and without commands the dialogs of other windows do not open.
 */
struct MainWindowServices {
    SettingsStore *settings = nullptr;
    MessageService *messages = nullptr;
    ShellHelpers *shell = nullptr;
    QueryWindowFactory *queryWindows = nullptr;
    PackageOpener *packageOpener = nullptr;
    FilePrompter *files = nullptr;
    MainWindowCommands *commands = nullptr;
    /// Asks before a query window with changed cell notes is closed; without it they close.
    QuestionService *questions = nullptr;
    /// The program-wide option values, read at start-up and changed by the options dialog.
    OptionValues *options = nullptr;
    /// Mail address of "Send a support request".
    QString supportAddress;
};

} // namespace rowcrate

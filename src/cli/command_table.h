#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

namespace rowcrate
{

/// One subcommand of the command line: its name, a line for the overview, its
/// full help text and the function that runs it on the arguments after its
/// name and returns the exit status (Console::Status).
struct CommandEntry {
    const char *name;
    const char *summary;
    QString (*help)();
    int (*run)(const QStringList &arguments);
};

/// The dispatch table of subcommands. A new subcommand is one class with
/// static help() and run() plus one line in command_table.cpp.
class CommandTable
{
  public:
    static std::span<const CommandEntry> commands();
    /// The command of that name, or nullptr.
    static const CommandEntry *find(QStringView name);
    /// The program's own help: usage and the list of commands.
    static QString overview();
};

} // namespace rowcrate

/*
 * Holds the fixed list of subcommands and serves both lookups from it. find() maps the word after
 * the program name to its entry, and overview() renders the program's help. Both walk kCommands in
 * declaration order, so that order is also the order in which commands are listed in the help.
 */
#include "cli/command_table.h"

#include "cli/create_command.h"
#include "cli/export_command.h"
#include "cli/info_command.h"
#include "cli/query_command.h"
#include "cli/sqlite_command.h"

#include <array>

namespace rowcrate
{

namespace
{

// The array's element type and count are deduced from the initializers. Each entry points at one
// command class's static help() and run().
const std::array kCommands{
    CommandEntry{"create", "write a package from queries over a SQLite database",
                 &CreateCommand::help, &CreateCommand::run},
    CommandEntry{"export", "write one data set as .xls, .xlsx, HTML, text or XML",
                 &ExportCommand::help, &ExportCommand::run},
    CommandEntry{"info", "list a package's data sets, notes and comments", &InfoCommand::help,
                 &InfoCommand::run},
    CommandEntry{"query", "run SQL over a package's data sets and print CSV", &QueryCommand::help,
                 &QueryCommand::run},
    CommandEntry{"sqlite", "copy data sets into tables of a SQLite database", &SqliteCommand::help,
                 &SqliteCommand::run},
};

} // namespace

std::span<const CommandEntry> CommandTable::commands()
{
    return kCommands;
}

const CommandEntry *CommandTable::find(QStringView name)
{
    for (const CommandEntry &c : kCommands) {
        // The match is exact and case-sensitive, so an unknown or differently cased name falls
        // through to nullptr.
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

QString CommandTable::overview()
{
    QString text = QStringLiteral("Usage: rowcrate COMMAND [OPTION]...\n"
                                  "Makes, reads, queries and exports Rowcrate packages (.rcb).\n\n"
                                  "Commands:\n");
    // Field width -8 left-aligns each name and pads it to eight characters, so "info" becomes
    // "info    " and the summaries line up; a longer name would push its summary to the right.
    for (const CommandEntry &c : kCommands)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QLatin1String(c.name), -8)
                    .arg(QLatin1String(c.summary));
    text += QStringLiteral("\n'rowcrate COMMAND --help' describes a command.\n"
                           "Exit status: 0 success, 1 failure, 2 wrong usage.\n");
    return text;
}

} // namespace rowcrate

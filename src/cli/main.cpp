/*
 * Entry point. It installs stop handling, removes leftover table folders, and fully buffers
 * standard output. It then sends the first argument to help, to version, or to a command from
 * CommandTable. Output is flushed through Console::finishOutput. A failed flush turns the status
 * into Failure with a message, unless the output was closed or the run was interrupted.
 */
#include "cli/command_table.h"
#include "cli/console.h"
#include "cli/stop_signals.h"
#include "core/table_folder_lock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <cstdio>

using namespace rowcrate;

int main(int argc, char *argv[])
{
    // Taken before anything else runs, then passed to removeAbandoned.
    const QDateTime started = QDateTime::currentDateTime();
    QCoreApplication app(argc, argv);
    StopSignals::install();
    // Table folders of runs that crashed or were killed.
    TableFolderLock::removeAbandoned(QDir::tempPath(), started);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // Results can be large (CSV); write them in big blocks.
    static char outputBuffer[1 << 16];
    // setvbuf must come before any other use of stdout, so it runs before anything is printed. The
    // buffer is static so it stays valid while stdout is flushed at exit.
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    // With no arguments the overview is shown, but the status is still a usage error.
    if (arguments.isEmpty()) {
        Console::message(CommandTable::overview().trimmed());
        return Console::UsageError;
    }
    const QString first = arguments.takeFirst();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("help")) {
        // "help NAME" shows that command's help; an unknown NAME is a usage error, and help alone
        // shows the overview.
        const CommandEntry *command =
            arguments.isEmpty() ? nullptr : CommandTable::find(arguments.first());
        if (!arguments.isEmpty() && !command)
            return Console::usageError(
                {}, QStringLiteral("unknown command '%1'").arg(arguments.first()));
        Console::print(command ? command->help() : CommandTable::overview());
        return Console::finishOutput() ? Console::Success : Console::Failure;
    }
    if (first == QLatin1String("--version")) {
        Console::print(QStringLiteral("rowcrate " ROWCRATE_VERSION "\n"));
        return Console::finishOutput() ? Console::Success : Console::Failure;
    }
    const CommandEntry *command = CommandTable::find(first);
    if (!command)
        return Console::usageError({}, QStringLiteral("unknown command '%1'").arg(first));
    const int status = command->run(arguments);
    if (!Console::finishOutput() && !Console::outputClosed() &&
        status != StopSignals::kInterruptedStatus) {
        Console::error(QStringLiteral("cannot write to standard output"));
        return Console::Failure;
    }
    // A closed output ends with Failure even after a successful command, and without the write
    // error message.
    return Console::outputClosed() ? Console::Failure : status;
}

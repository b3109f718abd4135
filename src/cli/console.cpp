/*
 * Routes program output: results go to standard output through write() and print(), and each
 * diagnostic goes to standard error as one UTF-8 line. A failed write or flush with errno EPIPE
 * sets a file-wide flag, so after finishOutput() a caller can tell a vanished reader from other
 * output failures through outputClosed().
 */
#include "cli/console.h"

#include "cli/stop_signals.h"

#include <cerrno>
#include <cstdio>

namespace rowcrate
{

namespace
{

bool g_outputClosed = false;

} // namespace

bool Console::write(QByteArrayView bytes)
{
    // Empty input skips fwrite. The result still reflects any earlier failure, because the
    // stream's error flag stays set once raised.
    if (!bytes.isEmpty() && std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()),
                                        stdout) != static_cast<size_t>(bytes.size()))
        g_outputClosed |= errno == EPIPE;
    return !std::ferror(stdout);
}

void Console::print(const QString &text)
{
    write(text.toUtf8());
}

void Console::error(const QString &message)
{
    Console::message(QStringLiteral("rowcrate: ") + message);
}

void Console::message(const QString &text)
{
    const QByteArray line = text.toUtf8() + '\n';
    // Failures writing to standard error are not checked; there is nowhere left to report them.
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

int Console::interrupted()
{
    error(QStringLiteral("interrupted"));
    return StopSignals::kInterruptedStatus;
}

int Console::usageError(const QString &command, const QString &message)
{
    // With command "create" the prefix is "rowcrate create", giving "rowcrate create: MESSAGE"
    // followed by "Try 'rowcrate create --help'.".
    const QString name =
        command.isEmpty() ? QStringLiteral("rowcrate") : QStringLiteral("rowcrate ") + command;
    Console::message(name + QStringLiteral(": ") + message);
    Console::message(QStringLiteral("Try '%1 --help'.").arg(name));
    return UsageError;
}

bool Console::finishOutput()
{
    if (std::fflush(stdout) != 0)
        g_outputClosed |= errno == EPIPE;
    return !std::ferror(stdout);
}

bool Console::outputClosed()
{
    return g_outputClosed;
}

std::optional<int> Console::stopAfterParse(const QString &command, const QString &usage, bool help,
                                           const QString &helpText)
{
    // A usage error takes precedence over --help, so a bad option next to --help still exits with
    // UsageError.
    if (!usage.isEmpty())
        return usageError(command, usage);
    if (help) {
        print(helpText);
        return Success;
    }
    return std::nullopt;
}

} // namespace rowcrate

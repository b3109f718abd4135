#pragma once

#include <optional>

#include <QByteArrayView>
#include <QString>

namespace rowcrate
{

/// The command line's two streams. Standard output carries results only
/// (bytes as given, text as UTF-8); messages and errors go to standard error,
/// errors prefixed with the program's name. Not thread-safe.
class Console
{
  public:
    /// Exit statuses of every command.
    enum Status { Success = 0, Failure = 1, UsageError = 2 };

    /// False once standard output has failed (a closed pipe, a full disk).
    static bool write(QByteArrayView bytes);
    static void print(const QString &text);
    /// "rowcrate: " + message + line end, on standard error.
    static void error(const QString &message);
    /// A plain line on standard error.
    static void message(const QString &text);
    /// Reports that the command stopped on request; returns its exit status.
    static int interrupted();
    /// Reports a usage error with a pointer to the command's help; returns UsageError.
    static int usageError(const QString &command, const QString &message);
    /// After a command parsed its arguments: the exit status when it must stop
    /// here (a usage error, or help asked for and printed), else nothing.
    static std::optional<int> stopAfterParse(const QString &command, const QString &usage,
                                             bool help, const QString &helpText);
    /// Flushes standard output; false when anything written to it was lost.
    static bool finishOutput();
    /// Whether standard output failed because its reader went away.
    static bool outputClosed();
};

} // namespace rowcrate

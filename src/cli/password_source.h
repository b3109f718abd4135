#pragma once

#include <QByteArray>
#include <QString>

namespace rowcrate
{

/// Where the command line gets passwords: never from its arguments, but from
/// the first line of a file or typed on the controlling terminal without
/// echo. Passwords are byte strings (the UTF-8 of the text).
class PasswordSource
{
  public:
    /// The file's first line without its line end (LF or CR LF). False, with
    /// the reason, when the file cannot be read or that line is empty.
    static bool readFile(const QString &path, QByteArray &password, QString *errorText);
    /// Shows prompt on the terminal and reads one line with echo switched
    /// off; the terminal's settings come back also when the process is
    /// interrupted. False, with the reason, when there is no terminal.
    static bool askTerminal(const QString &prompt, QByteArray &password, QString *errorText);

    /// Longest password line read, in bytes.
    static constexpr qint64 kMaxLength = 4096;
};

} // namespace rowcrate

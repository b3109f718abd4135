/*
 * Reads passwords from a file's first line or from the controlling terminal. For the terminal, the
 * prompt is written first. EchoOff then switches echo off and installs handlers for the
 * terminating signals that put the saved mode back and re-raise. Its destructor restores both the
 * mode and the earlier handlers. The descriptor and saved mode live in file-level globals because
 * a signal handler cannot reach the EchoOff object.
 */
#include "cli/password_source.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace rowcrate
{

namespace
{

// Signals whose default action ends or stops the process while echo is off.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP};

int g_ttyFd = -1;
termios g_savedMode;

// Restores the saved mode, resets the default action and re-raises, so the process then ends or
// stops as the signal would have done without this handler.
void restoreAndReraise(int signal)
{
    tcsetattr(g_ttyFd, TCSAFLUSH, &g_savedMode);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

/// Echo off on the terminal for its lifetime; the saved mode is also put
/// back by a signal that ends the process meanwhile.
class EchoOff
{
  public:
    EchoOff(int fd, const termios &saved)
    {
        // The globals are set before the handlers are installed, so a signal arriving in between
        // restores the right mode.
        g_ttyFd = fd;
        g_savedMode = saved;
        struct sigaction action = {};
        action.sa_handler = &restoreAndReraise;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &action, &m_previous[i]);
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        // ECHONL still echoes the typed newline, so later output starts on a fresh line.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH discards input typed before the switch, such as keys pressed before the prompt
        // appeared.
        m_active = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        // The mode is put back before the previous handlers return.
        tcsetattr(g_ttyFd, TCSAFLUSH, &g_savedMode);
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &m_previous[i], nullptr);
        g_ttyFd = -1;
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;
    bool active() const { return m_active; }

  private:
    struct sigaction m_previous[std::size(kSignals)];
    bool m_active = false;
};

class FileDescriptor
{
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

bool fail(QString *errorText, const QString &message)
{
    if (errorText)
        *errorText = message;
    return false;
}

} // namespace

bool PasswordSource::readFile(const QString &path, QByteArray &password, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(
            errorText,
            QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString()));
    // The length limit is set above kMaxLength to leave room for the line end.
    QByteArray line = file.readLine(kMaxLength + 2);
    // LF is stripped first and then CR, so "secret\r\n" and "secret\n" both give "secret".
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return fail(errorText,
                    QStringLiteral("the first line of the password file %1 is empty").arg(path));
    password = line;
    return true;
}

bool PasswordSource::askTerminal(const QString &prompt, QByteArray &password, QString *errorText)
{
    // /dev/tty reaches the controlling terminal even when standard input or output are redirected.
    // O_NOCTTY keeps it from becoming the controlling terminal, and FileDescriptor closes it on
    // every return.
    const FileDescriptor tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios saved;
    if (tty.get() < 0 || tcgetattr(tty.get(), &saved) != 0)
        return fail(errorText, QStringLiteral("there is no terminal to ask for the password on"));
    const QByteArray text = prompt.toUtf8();
    if (::write(tty.get(), text.constData(), static_cast<size_t>(text.size())) != text.size())
        return fail(errorText, QStringLiteral("cannot write to the terminal"));

    // Declared after tty, so it is destroyed first and restores the mode while the descriptor is
    // still open.
    const EchoOff echoOff(tty.get(), saved);
    if (!echoOff.active())
        return fail(errorText, QStringLiteral("cannot switch off the terminal's echo"));
    QByteArray line;
    char c = 0;
    for (;;) {
        // Reads one byte at a time so nothing past the newline is taken from the terminal; reads
        // interrupted by a signal are retried.
        const ssize_t n = ::read(tty.get(), &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End of input or a read error ends the line like a newline, and whatever was read so far,
        // possibly empty, is returned.
        if (n <= 0 || c == '\n')
            break;
        // Bytes beyond kMaxLength are read but dropped, so the rest of the line is still consumed.
        if (line.size() < kMaxLength)
            line.append(c);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    password = line;
    return true;
}

} // namespace rowcrate

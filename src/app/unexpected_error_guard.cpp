/*
 * Runs work under a catch-all: any exception becomes a false result plus one report, sent to the
 * reporter or, with none set or one already showing, to the debug output.
 */
#include "app/unexpected_error_guard.h"

#include <QCoreApplication>
#include <QDebug>

#include <exception>

namespace rowcrate
{

bool UnexpectedErrorGuard::run(const std::function<bool()> &work)
{
    try {
        return work();
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report(QCoreApplication::translate("rowcrate", "An unexpected error occurred."));
    }
    return false;
}

void UnexpectedErrorGuard::report(const QString &message)
{
    if (!m_reporter || m_reporting) {
        qWarning().noquote() << message;
        return;
    }
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_reporting};
    m_reporting = true;
    m_reporter(message);
}

} // namespace rowcrate

/*
 * Walks command-line arguments strictly forward. walk sorts them into positional arguments and
 * options, and passes each option name to a handler. The handler consumes what follows through
 * value, values or noValue. takeOption splits "--name=value" and remembers the name for error
 * texts. m_optionsEnded makes every argument after "--" positional.
 */
#include "cli/argument_cursor.h"

namespace rowcrate
{

ArgumentCursor::ArgumentCursor(QStringList arguments) : m_arguments(std::move(arguments)) {}

bool ArgumentCursor::nextIsOption() const
{
    if (atEnd() || m_optionsEnded)
        return false;
    const QString &a = m_arguments.at(m_next);
    // A lone "-" counts as positional.
    return a.startsWith(QLatin1Char('-')) && a.size() > 1;
}

QString ArgumentCursor::takePositional()
{
    return m_arguments.at(m_next++);
}

QString ArgumentCursor::takeOption()
{
    QString a = m_arguments.at(m_next++);
    // The inline value is cleared so one left over from the previous option is never handed to
    // this one.
    m_hasInlineValue = false;
    m_inlineValue.clear();
    if (a == QLatin1String("--")) {
        m_optionsEnded = true;
        return a;
    }
    // Only long options split, at the first "=" after the start: "--query=a=b" gives "--query" and
    // "a=b", while "-x=1" stays whole.
    const qsizetype equals = a.startsWith(QLatin1String("--")) ? a.indexOf(QLatin1Char('=')) : -1;
    if (equals > 0) {
        m_inlineValue = a.mid(equals + 1);
        m_hasInlineValue = true;
        a.truncate(equals);
    }
    m_option = a;
    return a;
}

bool ArgumentCursor::value(QString &out)
{
    if (m_hasInlineValue) {
        out = m_inlineValue;
        // The inline value is consumed once; a second value() call reads the next argument.
        m_hasInlineValue = false;
        return true;
    }
    if (atEnd()) {
        m_error = QStringLiteral("option %1 needs a value").arg(m_option);
        return false;
    }
    out = m_arguments.at(m_next++);
    return true;
}

bool ArgumentCursor::values(int count, QStringList &out)
{
    out.clear();
    // Multi-value options reject an "=value" part; asking for 2 values with only 1 argument left
    // fails.
    if (m_hasInlineValue || m_next + count > m_arguments.size()) {
        m_error = QStringLiteral("option %1 needs %2 values").arg(m_option).arg(count);
        return false;
    }
    for (int i = 0; i < count; ++i)
        out.push_back(m_arguments.at(m_next++));
    return true;
}

bool ArgumentCursor::noValue()
{
    if (!m_hasInlineValue)
        return true;
    m_error = QStringLiteral("option %1 takes no value").arg(m_option);
    return false;
}

QString ArgumentCursor::walk(QStringList &positional, bool &help, const OptionHandler &handle)
{
    while (!atEnd()) {
        if (!nextIsOption()) {
            positional.push_back(takePositional());
            continue;
        }
        const QString option = takeOption();
        if (option == QLatin1String("--"))
            continue;
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            help = true;
            return {};
        }
        const std::optional<QString> taken = handle(option);
        if (!taken)
            return QStringLiteral("unknown option %1").arg(option);
        // A non-empty handler result is a usage error and stops the walk.
        if (!taken->isEmpty())
            return *taken;
    }
    return {};
}

QString ArgumentCursor::walkWithPasswordFile(QStringList &positional, bool &help,
                                             QString &passwordFile)
{
    return walk(positional, help, [&](const QString &option) -> std::optional<QString> {
        if (option != QLatin1String("--password-file"))
            return std::nullopt;
        return value(passwordFile) ? QString() : errorText();
    });
}

} // namespace rowcrate

#include "cli/console.h"

#include <cstdio>

namespace rowcrate
{

void Console::write(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), stdout);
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
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

int Console::usageError(const QString &command, const QString &message)
{
    const QString name =
        command.isEmpty() ? QStringLiteral("rowcrate") : QStringLiteral("rowcrate ") + command;
    Console::message(name + QStringLiteral(": ") + message);
    Console::message(QStringLiteral("Try '%1 --help'.").arg(name));
    return UsageError;
}

bool Console::finishOutput()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

} // namespace rowcrate

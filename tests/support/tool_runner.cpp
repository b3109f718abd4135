/*
 * Finds a program on PATH, runs it with the input written to stdin and then closed, and collects
 * its exit code and both outputs. found stays false only when the program is not on PATH.
 */
#include "support/tool_runner.h"

#include <QProcess>
#include <QStandardPaths>

namespace rowcrate::test
{

ToolResult runTool(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    ToolResult result;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return result;
    result.found = true;
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForStarted())
        return result;
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    // An abnormal exit reports -1, the same as the default.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace rowcrate::test

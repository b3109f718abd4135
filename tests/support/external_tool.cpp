/*
 * Runs outside programs for interoperability tests. find looks the program up on the executable
 * search path and returns an empty string when it is absent. Both run overloads set up a QProcess
 * and hand it to runProcess, which writes the input, closes stdin and waits at most 60 s.
 */
#include "support/external_tool.h"

#include <QProcess>
#include <QStandardPaths>

namespace rowcrate::test
{

QString ExternalTool::find(const QString &program)
{
    return QStandardPaths::findExecutable(program);
}

namespace
{

ExternalTool::Run runProcess(QProcess &process, const QString &program,
                             const QStringList &arguments, const QByteArray &input)
{
    process.start(program, arguments);
    ExternalTool::Run result;
    // On a failed start, `finished` stays false and `exitCode` stays -1.
    if (!process.waitForStarted())
        return result;
    process.write(input);
    process.closeWriteChannel();
    // `finished` is false on timeout or crash, but the exit code and whatever output there is are
    // still read.
    result.finished =
        process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

ExternalTool::Run ExternalTool::run(const QString &program, const QStringList &arguments,
                                    const QByteArray &input, const QString &workingDirectory)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    return runProcess(process, program, arguments, input);
}

ExternalTool::Run ExternalTool::run(const QString &program, const QStringList &arguments,
                                    const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // This overload feeds no input.
    return runProcess(process, program, arguments, {});
}

} // namespace rowcrate::test

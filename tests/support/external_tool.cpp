#include "support/external_tool.h"

#include <QProcess>
#include <QStandardPaths>

namespace rowcrate::test
{

QString ExternalTool::find(const QString &program)
{
    return QStandardPaths::findExecutable(program);
}

ExternalTool::Run ExternalTool::run(const QString &program, const QStringList &arguments,
                                    const QByteArray &input, const QString &workingDirectory)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted())
        return result;
    process.write(input);
    process.closeWriteChannel();
    result.finished =
        process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace rowcrate::test

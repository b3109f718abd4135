#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rowcrate::test
{

/// Result of running an outside command-line tool from a test.
struct ToolResult {
    bool found = false; ///< false: the tool is not installed (the test should skip)
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

/// Runs the program found on PATH with the arguments, feeding input on stdin;
/// waits at most 60 s.
ToolResult runTool(const QString &program, const QStringList &arguments,
                   const QByteArray &input = {});

} // namespace rowcrate::test

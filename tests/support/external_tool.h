#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace rowcrate::test
{

/// Runs an outside program for interoperability tests. find() gives an empty path when the
/// program is not installed, so the test can skip.
class ExternalTool
{
  public:
    struct Run {
        bool finished = false;
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    static QString find(const QString &program);
    /// Runs \a program with \a arguments, feeding \a input on stdin; waits at most 60 s.
    static Run run(const QString &program, const QStringList &arguments,
                   const QByteArray &input = {}, const QString &workingDirectory = {});
    /// The same with \a environment as the program's whole environment.
    static Run run(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment);
};

} // namespace rowcrate::test

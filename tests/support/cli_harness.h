#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rowcrate::test
{

/// How one run of the built `rowcrate` executable ended.
struct CliRun {
    int exitCode = -1; ///< -1 when it did not start, crashed or timed out
    QString out;
    QString err;
    QByteArray outBytes;
};

/// The `rowcrate` executable the tests run: this build's, or the one the
/// environment variable ROWCRATE_TEST_CLI names (to try the tests on another
/// build, such as the one before a fix).
QString cliPath();

/// Runs the CLI in a session of its own: without a controlling terminal a
/// password prompt fails instead of waiting. Waits at most 60 s. With a
/// temporary folder, TMPDIR points there.
CliRun runCli(const QStringList &arguments, const QString &workingDirectory,
              const QString &temporaryFolder = {});

/// Runs the SQL script on a new or existing SQLite file; fails the test on an error.
void makeDatabase(const QString &path, const char *script);

/// Writes the bytes to the file; fails the test when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace rowcrate::test

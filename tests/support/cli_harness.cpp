/*
 * Helpers for tests that run the built command-line executable and prepare its inputs. cliPath
 * chooses the program, runCli runs it with stdin closed and gathers its exit code and output,
 * makeDatabase runs a SQL script through SQLite, and writeFile writes raw bytes.
 */
#include "support/cli_harness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <sqlite3.h>
#include <unistd.h>

namespace rowcrate::test
{

QString cliPath()
{
    // A set, non-empty variable overrides the path compiled into the test.
    const QString other = qEnvironmentVariable("ROWCRATE_TEST_CLI");
    return other.isEmpty() ? QStringLiteral(ROWCRATE_CLI_PATH) : other;
}

CliRun runCli(const QStringList &arguments, const QString &workingDirectory,
              const QString &temporaryFolder)
{
    QProcess process;
    // setsid runs in the child before the program starts, giving it a new session with no
    // controlling terminal.
    process.setChildProcessModifier([] { ::setsid(); });
    process.setWorkingDirectory(workingDirectory);
    if (!temporaryFolder.isEmpty()) {
        // The whole system environment is copied so that only TMPDIR changes.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
        process.setProcessEnvironment(environment);
    }
    process.start(cliPath(), arguments);
    CliRun run;
    // When the program does not start, times out or crashes, the returned run keeps exitCode -1
    // and empty output.
    if (!process.waitForStarted())
        return run;
    // With stdin closed, a read from it sees end of input instead of waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.outBytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void makeDatabase(const QString &path, const char *script)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, script, nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the connection is closed before
    // the assertion, because ASSERT_* returns from this helper at once.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace rowcrate::test

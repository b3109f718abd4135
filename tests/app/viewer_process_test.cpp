#include "core/table_folder_lock.h"
#include "support/cli_harness.h"
#include "support/package_fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace rowcrate;

namespace
{

/// The viewer as a user starts it, in a private home and temporary folder, offscreen.
/// ROWCRATE_TEST_VIEWER names another build to try (such as the one before a fix).
class ViewerProcess : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QProcess viewer;

    QString tmp() const { return dir.filePath("tmp"); }

    void SetUp() override
    {
        ASSERT_FALSE(QStringLiteral(ROWCRATE_VIEWER_PATH).isEmpty());
        ASSERT_TRUE(QDir().mkpath(tmp()));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("home")));
    }
    void TearDown() override
    {
        if (viewer.state() != QProcess::NotRunning) {
            viewer.kill();
            viewer.waitForFinished(10000);
        }
    }

    void start(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", dir.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
        environment.insert("XDG_DATA_HOME", dir.filePath("home/.local/share"));
        environment.insert("TMPDIR", tmp());
        viewer.setProcessEnvironment(environment);
        const QString other = qEnvironmentVariable("ROWCRATE_TEST_VIEWER");
        viewer.start(other.isEmpty() ? QStringLiteral(ROWCRATE_VIEWER_PATH) : other, arguments);
        ASSERT_TRUE(viewer.waitForStarted(10000));
    }

    /// Table folders ({GUID}) in the temporary folder.
    QStringList tableFolders() const
    {
        static const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"));
        return QDir(tmp()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(guid);
    }

    /// Waits up to 60 s for `done`, letting the viewer run.
    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 60000)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    void endWith(int signal)
    {
        ASSERT_EQ(::kill(pid_t(viewer.processId()), signal), 0);
        ASSERT_TRUE(viewer.waitForFinished(30000)) << "the viewer keeps running";
        EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit) << "it ends, rather than dying";
        EXPECT_EQ(viewer.exitCode(), 128 + signal);
    }
};

} // namespace

// Ended by the session (SIGTERM, SIGHUP) or a terminal's Ctrl+C, the viewer goes through its
// normal teardown, which deletes the table folder of every query window.
TEST_F(ViewerProcess, EndedBySignalItRemovesItsTableFolders)
{
    MemoryTable table;
    table.setFields({FieldDef::of("n", FieldType::Integer)});
    for (int i = 0; i < 50; ++i)
        table.setInt(table.appendRow(), 0, i);
    const QString package = dir.filePath("p.rcb");
    test::writeRawPackage(package, test::summaryWithIds({0}), {{0, &table}});

    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        start({package});
        ASSERT_TRUE(waitFor([&] {
            const QStringList folders = tableFolders();
            return !folders.isEmpty() &&
                   QFile::exists(QDir(tmp()).filePath(folders.first() + "/ds1.nx1"));
        })) << "the package was opened";
        endWith(signal);
        EXPECT_EQ(tableFolders(), QStringList());
    }
}

// A run that crashed or was killed cannot clear up: the next one removes what it left, and
// nothing that another program, or another running viewer, may still use.
TEST_F(ViewerProcess, StartingRemovesTheTableFoldersOfRunsThatEnded)
{
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
    auto folder = [&](const QString &name, bool marked) {
        const QString path = QDir(tmp()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        test::writeFile(QDir(path).filePath("ds1.nx1"), "table");
        if (marked) {
            QFile marker(QDir(path).filePath(TableFolderLock::kMarkerName));
            EXPECT_TRUE(marker.open(QIODevice::ReadWrite));
            EXPECT_TRUE(marker.setFileTime(earlier, QFileDevice::FileModificationTime));
        }
        return path;
    };
    const QString crashed = folder("{0F0E0D0C-0B0A-0908-0706-050403020100}", true);
    const QString foreign = folder("{1F0E0D0C-0B0A-0908-0706-050403020100}", false);
    const QString running = folder("{2F0E0D0C-0B0A-0908-0706-050403020100}", false);
    TableFolderLock runningLock; // another viewer's, still at work
    ASSERT_TRUE(runningLock.claim(running));

    // Without a package it starts at its open dialog: a modal window the signal must end too.
    start({});
    ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(crashed); }))
        << "the folder of the crashed run is removed";
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_TRUE(QFileInfo::exists(running));
    endWith(SIGTERM);
}

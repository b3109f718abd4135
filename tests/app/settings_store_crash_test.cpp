#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace rowcrate;

namespace
{

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A child process is killed (SIGXFSZ, the file size limit) in the middle of writing a settings
// file much larger than the limit: the file keeps its previous content, complete.
TEST(SettingsStoreCrash, AProcessKilledMidWriteLeavesTheFileIntact)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    {
        SettingsStore store(file);
        store.writeString("Settings\\Before", "kept");
        store.writeInteger("Settings\\Count", 7);
        ASSERT_TRUE(store.flush());
    }
    const QByteArray before = fileBytes(file);
    ASSERT_FALSE(before.isEmpty());

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore store(file);
        for (int i = 0; i < 2000; ++i)
            store.writeString(QStringLiteral("Big\\Key%1").arg(i), QString(100, QChar(u'x')));
        signal(SIGXFSZ, SIG_DFL);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        store.flush();
        _exit(0); // not reached: the write past 4096 bytes ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was killed mid-write";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    EXPECT_EQ(fileBytes(file), before);
    SettingsStore reread(file);
    EXPECT_EQ(reread.readString("Settings\\Before"), "kept");
    EXPECT_EQ(reread.readString("Big\\Key0"), QString());
}

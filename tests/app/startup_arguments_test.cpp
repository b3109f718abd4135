/*
 * Checks that StartupArguments::packageFiles turns command-line arguments into absolute, cleaned
 * package paths against a given directory, and that a main window handed those paths opens each
 * existing package at start instead of asking for one.
 */
#include "app/startup_arguments.h"
#include "support/viewer_harness.h"

#include <QTabWidget>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

TEST(StartupArguments, NamesEveryPackageAsAnAbsolutePath)
{
    const struct {
        const char *label;
        QStringList arguments;
        QStringList files;
    } cases[] = {
        {"none", {}, {}},
        {"relative and absolute", {"a.rcb", "/data/b.rcb"}, {"/home/u/a.rcb", "/data/b.rcb"}},
        {"dots cleaned", {"../x/./c.rcb"}, {"/home/x/c.rcb"}},
        {"file URL with escapes", {"file:///data/my%20pkg.rcb"}, {"/data/my pkg.rcb"}},
        {"remote URL skipped", {"file://server/share/p.rcb"}, {}},
        {"options skipped", {"-style", "--reverse", "p.rcb"}, {"/home/u/p.rcb"}},
        {"after --, a name", {"--", "-odd.rcb"}, {"/home/u/-odd.rcb"}},
        {"empty skipped", {"", "q.rcb"}, {"/home/u/q.rcb"}},
    };
    // Every case resolves against /home/u: arguments starting with a dash are skipped until "--",
    // and a file URL naming a host yields nothing.
    for (const auto &c : cases)
        EXPECT_EQ(StartupArguments::packageFiles(c.arguments, "/home/u"), c.files) << c.label;
}

class StartupFilesTest : public ViewerHarness
{
};

TEST_F(StartupFilesTest, PackagesNamedAtStartOpenInsteadOfTheDialog)
{
    const MemoryTable one = [] {
        MemoryTable t;
        t.setFields({FieldDef::of("n", FieldType::Integer),
                     FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
        t.setInt(t.appendRow(), 0, 7);
        return t;
    }();
    const QString first = writeTablePackage(QStringLiteral("first.rcb"), one);
    const QString second = writeTablePackage(QStringLiteral("second.rcb"), one);
    const QString missing = path(QStringLiteral("gone.rcb"));

    MainWindowServices services;
    services.settings = &store;
    services.messages = &messages;
    services.shell = &shell;
    services.files = &files;
    services.packageOpener = &opener;
    services.queryWindows = factory.get();
    main = std::make_unique<MainWindow>(services);
    // Relative names resolve against the temporary directory; the missing file sits between the
    // two existing ones.
    main->setStartupFiles(
        StartupArguments::packageFiles({"first.rcb", missing, "second.rcb"}, m_dir.path()));
    main->show();
    // Flushing timerMain runs the start-up work that opens the packages.
    ASSERT_TRUE(flushTimer(main->findChild<QTimer *>(QStringLiteral("timerMain"))));

    EXPECT_EQ(files.packagePrompts, 0) << "no start-up dialog";
    QTabWidget *tabs = main->queryWindowTabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Query window 1 (package)");
    EXPECT_EQ(tabs->tabText(1), "Query window 2 (package)");
    // second.rcb was opened last, so it leads the recent list.
    EXPECT_EQ(main->recentPackages().items(), QStringList({second, first}));
    // The missing file produces the one message and no window.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].firstText, "File does not exist.");
}

} // namespace

/*
 * Tests ShellHelpers, which opens links and files through a desktop shell and reports failures
 * through a message service, using fakes for both. Each test sets the fake shell's answer for a
 * path, and the fake message service records every message it is asked to show, so the tests can
 * check what was opened, what was explored and what was said. The last test runs
 * SystemDesktopShell's checks of local paths against the real file system in a temporary folder.
 */
#include "core/shell_helpers.h"
#include "core/system_desktop_shell.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

struct Shell {
    FakeDesktopShell desktop;
    FakeMessageService messages;
    // helpers is declared after the fakes, so both exist when it is built from references to them.
    ShellHelpers helpers{desktop, messages};
};

} // namespace

TEST(ShellHelpers, OpenLinkReportsKnownFailuresWithTheLinkAndReason)
{
    Shell s;
    const QString missing = QStringLiteral("/data/gone.csv");
    // A known failure shows one message with a beep: a fixed caption, then the link and the
    // reason, separated by blank CRLF lines.
    s.desktop.results[missing] = ShellError::FileNotFound;
    s.helpers.openLink(missing);
    ASSERT_EQ(s.messages.shown.size(), 1);
    EXPECT_TRUE(s.messages.shown[0].beeped);
    EXPECT_EQ(s.messages.shown[0].firstText, QStringLiteral("Failed to open link"));
    EXPECT_EQ(s.messages.shown[0].secondText,
              QStringLiteral("Failed to open the link: \r\n\r\n/data/gone.csv\r\n\r\n"
                             "The specified file was not found."));

    const QString noProgram = QStringLiteral("/data/blob.xyz");
    s.desktop.results[noProgram] = ShellError::NoAssociation;
    s.helpers.openLink(noProgram);
    ASSERT_EQ(s.messages.shown.size(), 2);
    EXPECT_TRUE(s.messages.shown[1].secondText.endsWith(
        QStringLiteral("There is no application associated with the given file name extension. "
                       "This error will also be returned if you attempt to print a file that "
                       "is not printable.")));

    // A path with no set failure opens, and nothing is shown.
    s.helpers.openLink(QStringLiteral("mailto:desk@rowcrate.test"));
    EXPECT_EQ(s.messages.shown.size(), 2) << "success shows nothing";
}

TEST(ShellHelpers, EveryReasonCodeHasItsText)
{
    const struct {
        ShellError error;
        const char *start;
    } cases[] = {
        {ShellError::OutOfResources, "The operating system is out of memory"},
        {ShellError::PathNotFound, "The specified path was not found."},
        {ShellError::AccessDenied, "The operating system denied access"},
        {ShellError::NotEnoughMemory, "There was not enough memory"},
        {ShellError::InvalidExecutable, "The .exe file is invalid"},
        {ShellError::SharingViolation, "A sharing violation occurred."},
        {ShellError::AssociationIncomplete, "The file name association is incomplete"},
        {ShellError::DdeTimeout, "The DDE transaction could not be completed because the "},
        {ShellError::DdeFailed, "The DDE transaction failed."},
        {ShellError::DdeBusy, "The Dynamic Data Exchange (DDE) transaction"},
        {ShellError::LibraryNotFound, "The specified dynamic-link library (DLL)"},
    };
    // Each reason is checked only by its opening words, so wording after that prefix can change
    // without failing the test.
    for (const auto &c : cases) {
        EXPECT_TRUE(ShellHelpers::reasonText(c.error).startsWith(QLatin1String(c.start)))
            << static_cast<int>(c.error);
    }
    // None, and 40, which matches none of the listed codes, both give an empty reason.
    EXPECT_TRUE(ShellHelpers::reasonText(ShellError::None).isEmpty());
    EXPECT_TRUE(ShellHelpers::reasonText(static_cast<ShellError>(40)).isEmpty());
}

TEST(ShellHelpers, FileThatCannotBeOpenedShowsItsFolderSilently)
{
    Shell s;
    s.desktop.results[QStringLiteral("/out/db.sqlite")] = ShellError::NoAssociation;
    // A file with no program falls back to exploring its folder, passed with a trailing slash, and
    // no message is shown.
    s.helpers.openFileOrFolder(QStringLiteral("/out/db.sqlite"));
    EXPECT_EQ(s.desktop.explored, QStringList{"/out/"});
    EXPECT_TRUE(s.messages.shown.isEmpty());

    // A file that opens is not explored, so the list keeps one entry.
    s.helpers.openFileOrFolder(QStringLiteral("/out/fine.sqlite"));
    EXPECT_EQ(s.desktop.explored.size(), 1);
}

// With no program for the file and no file manager either, nothing would open at all: the
// reason is shown rather than left on standard error.
TEST(ShellHelpers, WhenNeitherTheFileNorItsFolderOpensTheReasonIsShown)
{
    Shell s;
    // otherwise makes every open without its own answer fail, and exploring fails too. One message
    // then appears, built by failureText from the file path, not the folder, and its reason.
    s.desktop.otherwise = ShellError::NoAssociation;
    s.desktop.exploreResult = ShellError::NoAssociation;
    s.helpers.openFileOrFolder(QStringLiteral("/out/db.sqlite"));
    EXPECT_EQ(s.desktop.explored, QStringList{"/out/"});
    ASSERT_EQ(s.messages.shown.size(), 1);
    EXPECT_EQ(s.messages.shown[0].firstText, "Failed to open link");
    EXPECT_EQ(s.messages.shown[0].secondText,
              ShellHelpers::failureText("/out/db.sqlite",
                                        ShellHelpers::reasonText(ShellError::NoAssociation)));
}

TEST(ShellHelpers, TryOpenHandsBackAPlainReasonAndShowsNothing)
{
    Shell s;
    s.desktop.results[QStringLiteral("/dl/setup.deb")] = ShellError::NoAssociation;
    // tryOpen returns the plain reason instead of showing it, and an empty string when the open
    // succeeds.
    EXPECT_EQ(s.helpers.tryOpen(QStringLiteral("/dl/setup.deb")),
              "No program is set up to open files of this type.");
    EXPECT_EQ(s.helpers.tryOpen(QStringLiteral("/dl/other.deb")), "");
    EXPECT_TRUE(s.messages.shown.isEmpty());
    // plainReason gives a non-empty text for each listed code.
    for (const ShellError e :
         {ShellError::OutOfResources, ShellError::FileNotFound, ShellError::PathNotFound,
          ShellError::AccessDenied, ShellError::DdeBusy, ShellError::LibraryNotFound})
        EXPECT_FALSE(ShellHelpers::plainReason(e).isEmpty()) << int(e);
}

TEST(SystemDesktopShell, LocalPathProblemsGetTheirReasons)
{
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("here.txt"));
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // An existing file and an existing folder both pass. A missing file in an existing folder is
    // FileNotFound, and a missing parent folder is PathNotFound.
    EXPECT_EQ(SystemDesktopShell::checkLocalPath(present), ShellError::None);
    EXPECT_EQ(SystemDesktopShell::checkLocalPath(dir.path()), ShellError::None);
    EXPECT_EQ(SystemDesktopShell::checkLocalPath(dir.filePath(QStringLiteral("gone.txt"))),
              ShellError::FileNotFound);
    EXPECT_EQ(SystemDesktopShell::checkLocalPath(dir.filePath(QStringLiteral("no/gone.txt"))),
              ShellError::PathNotFound);
    // The permission case is skipped for root, since root can read a file with no read permission.
    if (geteuid() != 0) { // root reads everything
        // Leaving only owner write removes read permission, which the check reports as
        // AccessDenied.
        file.setPermissions(QFileDevice::WriteOwner);
        EXPECT_EQ(SystemDesktopShell::checkLocalPath(present), ShellError::AccessDenied);
    }
    SystemDesktopShell shell;
    // For these paths, open and explore on the real shell return the same reasons as the path
    // check.
    EXPECT_EQ(shell.open(dir.filePath(QStringLiteral("gone.txt"))), ShellError::FileNotFound);
    EXPECT_EQ(shell.explore(dir.filePath(QStringLiteral("no/such"))), ShellError::PathNotFound);
}

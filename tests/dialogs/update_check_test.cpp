/*
 * Tests the update check, from its rules up to the dialogs that run it. The first tests call the
 * pure pieces directly: version comparison, the version tag in the history HTML, parsing of the
 * information file, and which URLs may be fetched. The CheckForUpdatesDialog tests run a real
 * check against LocalHttpServer: CheckRun connects each hand-over callback to a recording field,
 * start() builds and shows the dialog, and waitFor runs the event loop until the asynchronous
 * check reaches the state under test. Server routes set up each case, from a missing or endless
 * information file to wrong checksums, dropped connections, slow bodies and redirects.
 */
#include "dialogs/update_address.h"
#include "dialogs/update_checker.h"
#include "dialogs/update_info.h"
#include "dialogs/version_history.h"
#include "dialogs/version_number.h"
#include "dialogs/widgets/check_for_updates_dialog.h"
#include "dialogs/widgets/update_information_dialog.h"
#include "support/local_http_server.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace rowcrate;
using rowcrate::test::LocalHttpServer;
using rowcrate::test::ProxyScope;

namespace
{

// Processes events in 20 ms slices until done holds or ms passes, then checks done once more, so a
// condition met on the last pass still counts. With a condition that never holds, it is a delay
// that keeps processing events.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Builds an information file as UpdateInfo::parse reads it: header lines whose size and SHA-256
// hex come from setup itself, so they match, then a blank line and the history as the body.
QByteArray infoFile(const QString &version, const QByteArray &setup, const QString &url,
                    const QByteArray &history)
{
    return "Version: " + version.toUtf8() + "\nSetup-Url: " + url.toUtf8() +
           "\nSetup-Size: " + QByteArray::number(setup.size()) + "\nSetup-Sha256: " +
           QCryptographicHash::hash(setup, QCryptographicHash::Sha256).toHex() + "\n\n" + history;
}

// Large enough that sending only 70000 bytes leaves the download incomplete.
const QByteArray kSetup = QByteArray(200000, 'x') + "end of setup";
// Holds a version tag and UTF-8 text with brace placeholders, which the information dialog
// decodes.
const QByteArray kHistory =
    "<html><body>\n<!-- version:9.1.0 timestamp:20261201 -->\n<p>Caf\xC3\xA9 <openbrace>new"
    "<closebrace></p></body></html>";
constexpr const char *kInfoPath = "/downloads/rowkeep/update.inf";

/// A check run against the local server with every hand-over recorded.
struct CheckRun {
    LocalHttpServer server;
    QTemporaryDir downloads;
    QByteArray offered;
    // The reply askToUpgrade gives; false makes the check skip the update.
    bool answer = true;
    QStringList informed;
    QStringList setups;
    QString setupFailure; ///< what handing the setup file over answers
    QStringList errors;
    // Counts closeProgram calls, which mark that the setup was handed over and the program asked
    // to close.
    int closes = 0;
    std::unique_ptr<CheckForUpdatesDialog> dialog;

    void start(const QString &version = QStringLiteral("0.1.0"))
    {
        CheckForUpdatesDialog::Handover handover;
        handover.askToUpgrade = [this](const QByteArray &history) {
            offered = history;
            return answer;
        };
        handover.inform = [this](const QString &text) { informed.append(text); };
        handover.runSetup = [this](const QString &file) {
            setups.append(file);
            return setupFailure;
        };
        handover.showError = [this](const QString &first, const QString &second) {
            errors << first << second;
        };
        handover.closeProgram = [this] { ++closes; };
        // The check reads the information file at the server's base address. version is the
        // running version, so 0.1.0 is older than the 9.1.0 that serveUpdate offers.
        dialog =
            std::make_unique<CheckForUpdatesDialog>(UpdateAddress::informationFileOn(server.base()),
                                                    version, downloads.path(), std::move(handover));
        // Showing the dialog starts the check; the tests only wait after this.
        dialog->show();
    }
    QString memo() const { return dialog->memo()->toPlainText(); }
    // When sendBytes is not -1, the setup body is cut short. The information file always carries
    // the size and checksum of kSetup, so any other setupBody fails verification.
    void serveUpdate(const QByteArray &setupBody, qsizetype sendBytes = -1)
    {
        server.routes[kInfoPath] = {infoFile(QStringLiteral("9.1.0"), kSetup,
                                             QStringLiteral("setup/rowcrate_9.1.0.deb"), kHistory)};
        server.routes["/downloads/rowkeep/setup/rowcrate_9.1.0.deb"] = {setupBody, 200, sendBytes};
    }
};

} // namespace

TEST(UpdateCheckRules, VersionsCompareByNumber)
{
    // Parts compare as numbers, so 0.10.0 is above 0.9.3 and 2 is below 10. Missing parts count as
    // zero (1.2 equals 1.2.0, an empty string equals 0), a letter suffix is ignored, and a part
    // too long for a 64-bit integer still compares as greater.
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {{"0.10.0", "0.9.3", 1}, {"1.2", "1.2.0", 0},
                 {"1.2.0", "1.2.1", -1}, {"2", "10", -1},
                 {"1.0b", "1.0", 0},     {"", "0", 0},
                 {"3.0.0.1", "3", 1},    {"99999999999999999999999", "1", 1}};
    for (const Case &c : cases) {
        const int result =
            VersionNumber::compare(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Only the sign of compare is checked, not its size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(UpdateCheckRules, VersionTagAndBraceEscapes)
{
    struct Case {
        const char *html, *version;
    } cases[] = {
        {"<!-- version:1.4.2 timestamp:20261201 -->", "1.4.2"},
        {"a\n<!-- version: timestamp:1 -->\n<!-- version:2.0 timestamp:20260101 -->\n"
         "<!-- version:3.0 timestamp:20260101 -->",
         "2.0"},                     // the first tag that names a version counts
        {"<!-- version:1.0-->", ""}, // no space after the version
        {"<p>no tag</p>", ""},
    };
    // The tag needs a space after the version. A tag with an empty version is passed over, and the
    // first tag that names a version wins over later ones.
    for (const Case &c : cases)
        EXPECT_EQ(VersionHistory::latestVersion(QString::fromLatin1(c.html)),
                  QString::fromLatin1(c.version))
            << c.html;
    // decode turns the placeholders back into braces and reads the bytes as UTF-8.
    EXPECT_EQ(VersionHistory::decode("<openbrace>x<closebrace> caf\xC3\xA9"),
              QStringLiteral("{x} caf\u00e9"));
}

TEST(UpdateCheckRules, InformationFileFields)
{
    UpdateInfo info;
    // Everything after the first blank line is kept whole as the history, including a later blank
    // line.
    ASSERT_TRUE(UpdateInfo::parse(infoFile("1.0", "abc", "s.deb", "<p>h</p>\n\nmore"), info));
    EXPECT_EQ(info.version, "1.0");
    EXPECT_EQ(info.setupUrl, "s.deb");
    EXPECT_EQ(info.setupSize, 3);
    EXPECT_EQ(info.history, "<p>h</p>\n\nmore");

    // Rejected, in order: no Version, a negative size, a malformed checksum, an oversized setup,
    // text that is not an information file, and empty input.
    const char *bad[] = {
        "Setup-Url: a\nSetup-Size: 1\nSetup-Sha256: "
        "0000000000000000000000000000000000000000000000000000000000000000\n\n",
        "Version: 1\nSetup-Url: a\nSetup-Size: -4\nSetup-Sha256: "
        "0000000000000000000000000000000000000000000000000000000000000000\n\n",
        "Version: 1\nSetup-Url: a\nSetup-Size: 4\nSetup-Sha256: 00zz\n\n",
        // 3 GiB: no setup file of this program is anywhere near that.
        "Version: 1\nSetup-Url: a\nSetup-Size: 3221225472\nSetup-Sha256: "
        "0000000000000000000000000000000000000000000000000000000000000000\n\n",
        "<html>not an information file</html>",
        "",
    };
    for (const char *text : bad)
        EXPECT_FALSE(UpdateInfo::parse(text, info)) << text;
}

TEST(UpdateCheckRules, OnlyHttpsOrLoopbackHttpIsFetched)
{
    struct Case {
        const char *url;
        bool allowed;
    } cases[] = {{"https://updates.example.org/x", true},
                 {"http://127.0.0.1:8080/x", true},
                 {"http://127.9.9.9/x", true},
                 {"http://[::1]/x", true},
                 {"http://localhost/x", true},
                 {"http://updates.example.org/x", false},
                 {"http://10.0.0.1/x", false},
                 {"ftp://127.0.0.1/x", false},
                 {"file:///etc/passwd", false},
                 {"https:///nohost", false}};
    // HTTPS to a named host is allowed, but plain HTTP only to loopback (any 127 address, ::1 or
    // localhost). Other schemes and an HTTPS URL with no host are refused.
    for (const Case &c : cases)
        EXPECT_EQ(UpdateAddress::isAllowed(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
    // informationFileOn adds the fixed information file path to the base.
    EXPECT_EQ(UpdateAddress::informationFileOn(QStringLiteral("https://u.example.org/")),
              QUrl(QStringLiteral("https://u.example.org/downloads/rowkeep/update.inf")));
}

TEST(CheckForUpdatesDialog, MissingInformationFileAndLatestVersion)
{
    CheckRun run;
    run.start();
    // Right after start, while the check runs, the status shows an ellipsis.
    EXPECT_EQ(run.dialog->statusLabel()->text(), "...");
    // No route is set for the information file yet, so the first check fails to retrieve it.
    ASSERT_TRUE(waitFor([&] { return !run.memo().isEmpty(); }));
    EXPECT_EQ(run.memo(), "The update information file could not be retrieved.");
    EXPECT_EQ(run.dialog->statusLabel()->text(), "Failed with errors");
    EXPECT_EQ(run.dialog->resultCode(), CheckForUpdatesDialog::Result::NoInformationFile);
    EXPECT_TRUE(run.dialog->closeButton()->isEnabled());

    // Retry repeats the whole check; now the server offers the version already running.
    run.server.routes[kInfoPath] = {infoFile("0.1.0", kSetup, "s.deb", kHistory)};
    run.dialog->retryButton()->click();
    ASSERT_TRUE(waitFor([&] {
        return run.dialog->resultCode() == CheckForUpdatesDialog::Result::NoUpdateAvailable;
    }));
    EXPECT_EQ(run.memo(), "The version you are using is the latest version.");
    EXPECT_EQ(run.dialog->statusLabel()->text(), "Completed");
    // An equal version offers nothing, so askToUpgrade never ran.
    EXPECT_TRUE(run.offered.isEmpty());
    // The information file was requested once per check, and no override cursor is left behind.
    EXPECT_EQ(run.server.requested.count(kInfoPath), 2);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(CheckForUpdatesDialog, UnreachableServerNamesTheHost)
{
    CheckRun run;
    // Listens on a free loopback port and closes it when probe goes out of scope, so nothing
    // answers on that port afterwards.
    const quint16 closedPort = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }();
    CheckForUpdatesDialog dialog(
        UpdateAddress::informationFileOn(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)),
        QStringLiteral("0.1.0"), run.downloads.path(), {});
    dialog.show();
    ASSERT_TRUE(waitFor([&] { return !dialog.memo()->toPlainText().isEmpty(); }));
    // The memo names only the host, not the whole address.
    EXPECT_EQ(dialog.memo()->toPlainText(),
              "Failed to contact web site to retrieve update information: 127.0.0.1");
    EXPECT_EQ(dialog.statusLabel()->text(), "Failed with errors");

    // Plain HTTP to another machine is never fetched.
    CheckForUpdatesDialog refused(UpdateAddress::informationFileOn("http://updates.example.org"),
                                  QStringLiteral("0.1.0"), run.downloads.path(), {});
    refused.show();
    ASSERT_TRUE(waitFor([&] { return !refused.memo()->toPlainText().isEmpty(); }));
    // A refused address gives the same message as an unreachable one, naming its host.
    EXPECT_EQ(refused.memo()->toPlainText(),
              "Failed to contact web site to retrieve update information: updates.example.org");
}

TEST(CheckForUpdatesDialog, DeclinedUpdateIsSkippedAndClosesTheDialog)
{
    CheckRun run;
    run.serveUpdate(kSetup);
    run.answer = false;
    run.start();
    // Declining closes the dialog as accepted with UpdateSkipped, and the single request shows the
    // setup file was never fetched.
    ASSERT_TRUE(waitFor([&] { return !run.dialog->isVisible(); }));
    EXPECT_EQ(run.offered, kHistory);
    EXPECT_EQ(run.memo(), "Update skipped");
    EXPECT_EQ(run.dialog->resultCode(), CheckForUpdatesDialog::Result::UpdateSkipped);
    EXPECT_EQ(run.dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(run.setups.isEmpty());
    EXPECT_EQ(run.server.requested.size(), 1);
}

TEST(CheckForUpdatesDialog, VerifiedSetupFileIsHandedOverAndTheProgramCloses)
{
    CheckRun run;
    run.serveUpdate(kSetup);
    run.start();
    // Waiting for closeProgram waits until the setup file has been downloaded, verified and handed
    // over.
    ASSERT_TRUE(waitFor([&] { return run.closes > 0; }));
    // The relative Setup-Url is resolved against the information file's folder.
    const QString url = run.server.base() + "/downloads/rowkeep/setup/rowcrate_9.1.0.deb";
    EXPECT_EQ(run.memo(), "Downloading: " + url + "\n  Progress: 100%");
    EXPECT_EQ(run.informed,
              QStringList{"Rowcrate Viewer will now close to allow the update to proceed.  Once "
                          "the update has completed, Rowcrate Viewer will restart."});
    ASSERT_EQ(run.setups.size(), 1);
    QFile setup(run.setups.first());
    ASSERT_TRUE(setup.open(QIODevice::ReadOnly));
    EXPECT_EQ(setup.readAll(), kSetup);
    // The saved file is executable and named after the last part of the URL, and it is the only
    // file in the download folder.
    EXPECT_TRUE(QFileInfo(setup).isExecutable());
    EXPECT_EQ(QDir(run.downloads.path()).entryList(QDir::Files), QStringList{"rowcrate_9.1.0.deb"});
    // The status stays at downloading while the program is asked to close.
    EXPECT_EQ(run.dialog->statusLabel()->text(), "Downloading updates...");
}

// A setup file the desktop cannot open must not end the program: the viewer stays, and says
// where the file is and why it was not opened.
TEST(CheckForUpdatesDialog, ASetupFileTheDesktopCannotOpenKeepsTheViewerOpenAndSaysWhereItIs)
{
    CheckRun run;
    // A non-empty reply from runSetup counts as failure. The memo quotes it, and the same memo
    // goes to showError.
    run.setupFailure = QStringLiteral("No program is set up to open files of this type.");
    run.serveUpdate(kSetup);
    run.start();
    ASSERT_TRUE(waitFor([&] { return !run.setups.isEmpty(); }));
    // One more pass of the event loop lets anything queued after runSetup run before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(run.closes, 0);
    EXPECT_TRUE(run.informed.isEmpty()) << "no promise of a restart";
    const QString setup = QDir(run.downloads.path()).filePath("rowcrate_9.1.0.deb");
    EXPECT_EQ(run.setups, QStringList{setup});
    const QString memo = run.memo();
    EXPECT_EQ(memo, "The new setup file was downloaded to " + setup +
                        ", but it could not be opened: No program is set up to open files of "
                        "this type.  Open it from there to install the update.");
    EXPECT_EQ(run.errors, (QStringList{"The update could not be started.", memo}));
    EXPECT_EQ(run.dialog->statusLabel()->text(), "Failed with errors");
    EXPECT_TRUE(run.dialog->closeButton()->isEnabled());
    EXPECT_TRUE(run.dialog->isVisible());
    // Unlike a failed download, the file stays on disk so the user can open it.
    EXPECT_TRUE(QFileInfo::exists(setup));
}

TEST(CheckForUpdatesDialog, WrongChecksumOrDroppedConnectionLeavesNoSetupFile)
{
    // A changed first byte and five extra bytes both fail verification and count as a lost setup
    // file, while a body cut after 70000 bytes counts as a lost connection.
    struct Case {
        QByteArray body;
        qsizetype sendBytes;
        CheckForUpdatesDialog::Result result;
        const char *memo;
    } cases[] = {
        {QByteArray(kSetup).replace(0, 1, "y"), -1, CheckForUpdatesDialog::Result::SetupFileLost,
         "Rowcrate Viewer failed to download the new setup file from %1.  Please try again "
         "later."},
        {kSetup + "extra", -1, CheckForUpdatesDialog::Result::SetupFileLost,
         "Rowcrate Viewer failed to download the new setup file from %1.  Please try again "
         "later."},
        {kSetup, 70000, CheckForUpdatesDialog::Result::ConnectionLost,
         "Rowcrate Viewer failed to download the new setup file from %1.  The connection was "
         "lost.  Please try again later."},
    };
    for (const Case &c : cases) {
        // Each case gets its own server and download folder, because CheckRun is built inside the
        // loop.
        CheckRun run;
        run.serveUpdate(c.body, c.sendBytes);
        run.start();
        ASSERT_TRUE(waitFor([&] { return run.dialog->resultCode() == c.result; }))
            << run.memo().toStdString();
        const QString url = run.server.base() + "/downloads/rowkeep/setup/rowcrate_9.1.0.deb";
        EXPECT_EQ(run.memo(), QString::fromLatin1(c.memo).arg(url));
        EXPECT_EQ(run.dialog->statusLabel()->text(), "Failed with errors");
        EXPECT_TRUE(run.dialog->retryButton()->isEnabled());
        EXPECT_TRUE(run.setups.isEmpty());
        // No failed download leaves a partial file behind.
        EXPECT_TRUE(QDir(run.downloads.path()).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST(CheckForUpdatesDialog, RedirectsStayOnHttpsOrOnThisMachine)
{
    // The test server also stands in as the proxy of every host, so a redirect to another host
    // name reaches it, and the hosts asked for can be counted.
    const QByteArray elsewhere = "http://updates.example.org";
    struct Case {
        const char *what;
        bool redirectSetup;
        QByteArray location;
        CheckForUpdatesDialog::Result result;
    } cases[] = {
        {"information file to another host", false, elsewhere + "/evil/update.inf",
         CheckForUpdatesDialog::Result::ServerUnreachable},
        {"setup file to another host", true, elsewhere + "/evil/setup.deb",
         CheckForUpdatesDialog::Result::SetupFileLost},
        {"information file to localhost", false, {}, CheckForUpdatesDialog::Result::SetupFileLost},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CheckRun run;
        const ProxyScope proxy(run.server);
        run.serveUpdate(kSetup);
        // What the other host would hand out: a newer version and a setup file that matches.
        run.server.routes["/evil/update.inf"] = {
            infoFile("9.1.0", kSetup, elsewhere + "/evil/setup.deb", kHistory)};
        run.server.routes["/evil/setup.deb"] = {kSetup};
        QByteArray location = c.location;
        if (location.isEmpty()) { // another name for this machine: followed
            location = "http://localhost:" + QByteArray::number(run.server.port()) + "/moved.inf";
            run.server.routes["/moved.inf"] = run.server.routes[kInfoPath];
            // Declining keeps this case short: following the redirect and reading the moved file
            // is all it needs to show.
            run.answer = false;
        }
        const QByteArray from =
            c.redirectSetup ? "/downloads/rowkeep/setup/rowcrate_9.1.0.deb" : QByteArray(kInfoPath);
        // The chosen path answers 302 with the location. Leaving the machine is reported as an
        // unreachable server for the information file and as a lost setup file for the setup file.
        run.server.routes[from] = {{}, 302, -1, location};
        run.start();
        if (c.location.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return !run.dialog->isVisible(); }));
            EXPECT_EQ(run.memo(), "Update skipped");
            EXPECT_TRUE(run.server.requested.contains("/moved.inf"));
            continue;
        }
        ASSERT_TRUE(waitFor([&] {
            return !run.memo().isEmpty() && run.dialog->closeButton()->isEnabled();
        })) << run.memo().toStdString();
        EXPECT_EQ(run.dialog->resultCode(), c.result) << run.memo().toStdString();
        if (!c.redirectSetup) {
            EXPECT_EQ(run.memo(), "Failed to contact web site to retrieve update information: "
                                  "updates.example.org");
            EXPECT_TRUE(run.offered.isEmpty());
        }
        // No request reached the other host even through the proxy, so the redirect was refused,
        // not followed.
        EXPECT_FALSE(run.server.requestedHosts.contains("updates.example.org"))
            << run.server.requestedHosts.join(' ').constData();
        EXPECT_TRUE(run.setups.isEmpty());
        EXPECT_TRUE(QDir(run.downloads.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST(CheckForUpdatesDialog, AnEndlessInformationFileIsCutOff)
{
    CheckRun run;
    // 64 MiB is the total the route would send, far more than the check reads.
    constexpr qint64 kSent = qint64(64) << 20;
    run.server.routes[kInfoPath] = {
        infoFile("9.1.0", kSetup, "s.deb", kHistory), 200, -1, {}, 0, kSent};
    run.start();
    ASSERT_TRUE(waitFor([&] {
        return run.dialog->resultCode() == CheckForUpdatesDialog::Result::NoInformationFile;
    })) << run.memo().toStdString();
    EXPECT_EQ(run.memo(), "The update information file could not be retrieved.");
    EXPECT_TRUE(run.offered.isEmpty());
    // The check stopped reading long before the end (what is sent is what the sockets buffer).
    waitFor([] { return false; }, 200);
    // Less than a quarter of 64 MiB, that is 16 MiB, may have gone out by the time the check
    // stopped.
    EXPECT_LT(run.server.bytesSent, kSent / 4);
}

TEST(CheckForUpdatesDialog, AServerThatTricklesRunsIntoTheOverallTimeLimit)
{
    // The limits are small so the test ends quickly: 300 ms for the information file and 300 ms
    // for a download, with a byte rate so high that file size adds nothing to the download
    // allowance.
    UpdateChecker::Limits limits;
    limits.informationFileMs = 300;
    limits.downloadBaseMs = 300;
    limits.downloadBytesPerSecond = qint64(1) << 40; // the base alone
    // The 4000 extra bytes make the slowly sent information file take longer than the 300 ms
    // limit.
    const QByteArray longHistory = kHistory + QByteArray(4000, ' ');
    {
        CheckRun run;
        run.server.routes[kInfoPath] = {
            infoFile("9.1.0", kSetup, "s.deb", longHistory), 200, -1, {}, 50};
        run.start();
        // The limits are set on the checker after start, while the first request is still under
        // way.
        run.dialog->checker()->setLimits(limits);
        ASSERT_TRUE(waitFor([&] { return !run.memo().isEmpty(); }, 5000));
        // Running out of time on the information file reads the same as an unreachable server.
        EXPECT_EQ(run.memo(),
                  "Failed to contact web site to retrieve update information: 127.0.0.1");
        EXPECT_EQ(run.dialog->statusLabel()->text(), "Failed with errors");
        EXPECT_TRUE(run.dialog->retryButton()->isEnabled());
    }
    {
        CheckRun run;
        run.serveUpdate(kSetup);
        run.server.routes["/downloads/rowkeep/setup/rowcrate_9.1.0.deb"].trickleMs = 50;
        run.start();
        run.dialog->checker()->setLimits(limits);
        // Running out of time on the setup file counts as a lost connection and leaves no file
        // behind.
        ASSERT_TRUE(waitFor(
            [&] {
                return run.dialog->resultCode() == CheckForUpdatesDialog::Result::ConnectionLost;
            },
            5000))
            << run.memo().toStdString();
        EXPECT_TRUE(run.dialog->closeButton()->isEnabled());
        EXPECT_TRUE(run.setups.isEmpty());
        EXPECT_TRUE(QDir(run.downloads.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST(UpdateInformationDialog, LatestVersionHidesUpdateAndFocusesCancel)
{
    QWidget owner;
    UpdateInformationDialog dialog(&owner);
    // prepare reads the latest version from the history's tag and compares it with the version
    // passed; equal versions mean already latest.
    dialog.prepare(kHistory, QStringLiteral("9.1.0"));
    EXPECT_EQ(dialog.latestVersion(), "9.1.0");
    EXPECT_TRUE(dialog.isAlreadyLatest());
    EXPECT_EQ(dialog.currentVersionLabel()->text(),
              "This version of Rowcrate Viewer is 9.1.0, which is the latest available version.");
    dialog.show();
    // Making the dialog active lets hasFocus report the focus that was given to Cancel.
    QApplication::setActiveWindow(&dialog);
    EXPECT_FALSE(dialog.updateButton()->isVisible());
    EXPECT_TRUE(dialog.cancelButton()->hasFocus());
    // The history view shows the decoded text, with the braces restored.
    EXPECT_TRUE(dialog.historyView()->toPlainText().contains(QStringLiteral("Caf\u00e9 {new}")));

    UpdateInformationDialog newer(&owner);
    newer.prepare(kHistory, QStringLiteral("0.1.0"));
    newer.show();
    EXPECT_FALSE(newer.isAlreadyLatest());
    // When a newer version exists, the label drops the latest-version clause and Update is shown.
    EXPECT_EQ(newer.currentVersionLabel()->text(), "This version of Rowcrate Viewer is 0.1.0.");
    EXPECT_TRUE(newer.updateButton()->isVisible());
}

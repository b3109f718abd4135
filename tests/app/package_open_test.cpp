/*
 * Tests the package opener: the controller that checks a file, asks for a password when one is
 * needed and hands the file to a host, then the same opener wired into the real main window, plus
 * the password and load-progress dialogs. RecordingHost stands in for the host and records each
 * window request together with the cursor and tab-update state at that moment, while
 * PasswordAnswers replaces the dialog's presentation with a queue of answers. Fixtures write real
 * packages, encrypted packages, summary-less archives and plain text into a temporary directory.
 * Each test then checks the boxes shown, the windows requested and any cursor or tab state left
 * behind.
 */
#include "app/widgets/main_window.h"
#include "app/widgets/package_host.h"
#include "app/widgets/package_open_controller.h"
#include "core/settings_store.h"
#include "core/shell_helpers.h"
#include "packages/package_writer.h"
#include "packages/table_store.h"
#include "packages/widgets/password_dialog.h"
#include "packages/zip_archive_writer.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"
#include "support/fake_query_window.h"
#include "support/main_window_fakes.h"
#include "support/package_fixtures.h"
#include "support/timer_flush.h"
#include "widgetkit/header_panel.h"
#include "widgetkit/package_load_progress_dialog.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

/// A host that records what the opener asks of it, and how the screen stood at that moment.
class RecordingHost : public PackageHost
{
  public:
    // Snapshot of one newQueryWindow call: the name and password passed in, the override cursor
    // shape if one was set, and whether the tab widget was repainting.
    struct Window {
        QString fileName;
        QByteArray password;
        std::optional<Qt::CursorShape> cursor;
        bool tabsUpdating = true;
    };

    // Returning null builds no window; the tests only read what was recorded. Taking the cursor
    // and updatesEnabled here shows the state the opener holds while the window is being created.
    QueryWindowBase *newQueryWindow(const QString &fileName, const QByteArray &password) override
    {
        const QCursor *cursor = QApplication::overrideCursor();
        windows.append({fileName, password, cursor ? std::optional(cursor->shape()) : std::nullopt,
                        tabs.updatesEnabled()});
        return nullptr;
    }
    QTabWidget *queryWindowTabs() const override { return &tabs; }
    void packageOpened(const QString &fileName) override { opened.append(fileName); }

    // Mutable because the const getter above hands out a non-const pointer to it.
    mutable QTabWidget tabs;
    QList<Window> windows;
    QStringList opened;
};

/// Answers password prompts from a queue without showing anything: a text is typed and OK
/// clicked, nullopt is Cancel. Counts the prompts.
struct PasswordAnswers {
    void install(PasswordDialog &dialog)
    {
        // The presenter replaces showing the dialog, and its return value is taken as the dialog's
        // result. An empty queue acts as Cancel, so an unexpected extra prompt is refused instead
        // of waiting on a real dialog.
        dialog.setPresenter([this](PasswordDialog &shown) {
            ++asked;
            const std::optional<QString> answer =
                queue.isEmpty() ? std::nullopt : queue.takeFirst();
            if (!answer)
                return int(QDialog::Rejected);
            // Typing into the shown dialog's edit lets prompt read the password exactly as it
            // would from a user.
            shown.passwordEdit()->setText(*answer);
            return int(QDialog::Accepted);
        });
    }

    QList<std::optional<QString>> queue;
    // Counts every prompt, including those answered from an empty queue.
    int asked = 0;
};

// Writes a one-table package with an AutoInc key and a single WideString row "one". The password
// goes in as UTF-8 bytes; the tests leave it empty for packages that must open without a prompt.
void writePackage(const QString &path, const QString &password = {})
{
    MemoryTable table;
    table.setFields({FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc),
                     FieldDef::of("name", FieldType::WideString, 20)});
    table.setText(table.appendRow(), 1, QStringLiteral("one"));
    std::vector<PackageDataSetInput> inputs(1);
    inputs[0].table = &table;
    PackageWriteOptions options;
    options.outputPath = path;
    options.password = password.toUtf8();
    auto store = TableStore::create();
    // ASSERT in a void helper returns only from the helper: the failure is recorded, but the
    // calling test carries on.
    ASSERT_TRUE(store);
    ASSERT_TRUE(PackageWriter().write(inputs, options, *store, {}).success);
}

// A valid zip holding nothing but a "readme" entry: it opens as an archive without being a
// package.
void writeArchiveWithoutSummary(const QString &path)
{
    ZipArchiveWriter zip;
    ASSERT_TRUE(zip.create(path, {}, 2).ok());
    ASSERT_TRUE(zip.addData(QStringLiteral("readme"), "not a package").ok());
    ASSERT_TRUE(zip.close().ok());
}

// Plain text, so the opener meets a file that is not an archive at all.
void writeText(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some text, no archive");
}

// The complete second line of an opening-error box. With an empty reason it yields the prefix that
// the plain-text case checks before the archive's own message.
QString openingError(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Opening the file (%1) raised the following error: %2")
        .arg(fileName, reason);
}

class PackageOpenTest : public ::testing::Test
{
  protected:
    // Installing the answers here means every prompt the controller makes through the lambda below
    // is answered from the queue.
    PackageOpenTest() { answers.install(passwordDialog); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    FakeMessageService messages;
    PasswordDialog passwordDialog;
    PasswordAnswers answers;
    // The controller asks for a password by calling this lambda, which runs the dialog's prompt.
    // The messages member is declared earlier, so the reference passed here is to an object that
    // is already constructed.
    PackageOpenController controller{
        messages, [this](QByteArray &password) { return passwordDialog.prompt(password); }};
    RecordingHost host;
};

TEST_F(PackageOpenTest, MissingFileIsAPlainMessageAndChangesNothing)
{
    const QString missing = path(QStringLiteral("gone.rcb"));
    // A missing file gets a plain error with no beep, raised before any prompt and before any call
    // to the host.
    controller.openPackage(host, missing);

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown[0].firstText, QStringLiteral("File does not exist."));
    EXPECT_EQ(messages.shown[0].secondText,
              QStringLiteral("The file (%1) does not exist.").arg(missing));
    EXPECT_FALSE(messages.shown[0].beeped);
    EXPECT_TRUE(host.windows.isEmpty());
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_EQ(answers.asked, 0);
}

TEST_F(PackageOpenTest, PlainPackageOpensBusyWithTabsSuspendedAndRestoresBoth)
{
    const QString file = path(QStringLiteral("plain.rcb"));
    writePackage(file);
    controller.openPackage(host, file);

    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(answers.asked, 0);
    ASSERT_EQ(host.windows.size(), 1);
    EXPECT_EQ(host.windows[0].fileName, file);
    EXPECT_TRUE(host.windows[0].password.isEmpty());
    // While the window is being made, the opener holds a wait cursor and suspends tab updates; the
    // checks below show that both are restored afterwards.
    EXPECT_EQ(host.windows[0].cursor, Qt::WaitCursor);
    EXPECT_FALSE(host.windows[0].tabsUpdating);
    EXPECT_EQ(host.opened, QStringList{file});
    EXPECT_TRUE(host.tabs.updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PackageOpenTest, EncryptedPackageAsksOnceInTheRunAndPassesTheUtf8Bytes)
{
    const QString password = QStringLiteral("Grüße ✓");
    const QString locked = path(QStringLiteral("locked.rcb"));
    const QString plain = path(QStringLiteral("plain.rcb"));
    writePackage(locked, password);
    writePackage(plain);
    answers.queue = {password};

    // The locked package is opened twice, then the plain one. The password is asked for only once
    // and reused for the second locked open, and the plain package gets no prompt.
    controller.openPackage(host, locked);
    controller.openPackage(host, locked);
    controller.openPackage(host, plain);

    EXPECT_EQ(answers.asked, 1);
    EXPECT_TRUE(messages.shown.isEmpty());
    ASSERT_EQ(host.windows.size(), 3);
    // The host receives the UTF-8 bytes of the non-ASCII password, not the QString itself.
    EXPECT_EQ(host.windows[0].password, password.toUtf8());
    EXPECT_EQ(host.windows[1].password, password.toUtf8());
    EXPECT_EQ(host.opened, (QStringList{locked, locked, plain}));
    // Prompt empties the edit afterwards, so the typed password is not left sitting in the widget.
    EXPECT_TRUE(passwordDialog.passwordEdit()->text().isEmpty()) << "no password left behind";
}

TEST_F(PackageOpenTest, APlainSummaryOverEncryptedTablesAsksOnceForTheirPassword)
{
    const QString mixed = path(QStringLiteral("mixed.rcb"));
    writePackage(mixed);
    // Only the summary stays readable; opening the tables needs the password "tables only".
    ASSERT_TRUE(encryptAllButTheSummary(mixed, "tables only"));

    // Three answers feed three prompts. A wrong password and a Cancel each give the same "Wrong
    // password entered." box and no window. The third answer opens the package, and the fourth
    // open reuses it, so asked stays at 3.
    answers.queue = {QStringLiteral("wrong"), std::nullopt, QStringLiteral("tables only")};
    controller.openPackage(host, mixed); // a wrong password
    controller.openPackage(host, mixed); // Cancel
    ASSERT_EQ(messages.shown.size(), 2);
    for (const auto &box : messages.shown)
        EXPECT_EQ(box.secondText, openingError(mixed, QStringLiteral("Wrong password entered.")));
    EXPECT_TRUE(host.windows.isEmpty());

    controller.openPackage(host, mixed);
    controller.openPackage(host, mixed); // the password is known by now
    EXPECT_EQ(answers.asked, 3);
    ASSERT_EQ(host.windows.size(), 2);
    EXPECT_EQ(host.windows[0].password, "tables only");
    EXPECT_EQ(host.windows[1].password, "tables only");
}

TEST_F(PackageOpenTest, FailedTestsShowAnErrorBoxAndOpenNothing)
{
    // Each case writes a file that must fail to open: a wrong password, a Cancel, a zip without a
    // summary (empty reason), and plain text. For plain text the reason is null, so only the
    // prefix and the file name are checked.
    const struct {
        const char *file;
        void (*write)(const QString &);
        QList<std::optional<QString>> answers;
        const char *reason; // nullptr: the archive's own reason, naming the file
    } cases[] = {
        {"wrong.rcb",
         [](const QString &p) { writePackage(p, QStringLiteral("right")); },
         {QStringLiteral("wrong")},
         "Wrong password entered."},
        {"cancelled.rcb",
         [](const QString &p) { writePackage(p, QStringLiteral("right")); },
         {std::nullopt},
         "Wrong password entered."},
        {"nosummary.rcb", writeArchiveWithoutSummary, {}, ""},
        {"text.rcb", writeText, {}, nullptr},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QLatin1String(c.file));
        c.write(file);
        answers.queue = c.answers;
        // The asked count carries over from earlier cases, so only the difference is compared with
        // this case's number of answers.
        const int askedBefore = answers.asked;
        messages.shown.clear();

        controller.openPackage(host, file);

        ASSERT_EQ(messages.shown.size(), 1);
        const FakeMessageService::Shown &box = messages.shown[0];
        // Package failures beep, unlike the missing-file message.
        EXPECT_TRUE(box.beeped);
        EXPECT_EQ(box.firstText, QStringLiteral("Error opening package file."));
        if (c.reason) {
            EXPECT_EQ(box.secondText, openingError(file, QLatin1String(c.reason)));
        } else {
            const QString prefix = openingError(file, {});
            ASSERT_TRUE(box.secondText.startsWith(prefix)) << box.secondText.toStdString();
            EXPECT_TRUE(box.secondText.mid(prefix.size()).contains(file));
        }
        // Every queued answer must be used and no prompt made beyond them: one prompt for each
        // password case, none for the others.
        EXPECT_EQ(answers.asked - askedBefore, c.answers.size());
        EXPECT_TRUE(host.windows.isEmpty());
        EXPECT_TRUE(host.opened.isEmpty());
        // No override cursor is left behind after a failed open.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

/// The opener inside the real main window, from the start-up prompt and from drops.
class PackageOpenWindowTest : public PackageOpenTest
{
  protected:
    // Builds the real main window from the fakes and the test's own controller, then fires its
    // main timer by hand. Work queued on that timer, such as the start-up package prompt, has
    // therefore run by the time this returns.
    MainWindow &shownWindow()
    {
        // The settings file lives in the test's temporary directory, so the recent list starts
        // from a fresh file.
        store = std::make_unique<SettingsStore>(path(QStringLiteral("settings.ini")));
        MainWindowServices services;
        services.settings = store.get();
        services.messages = &messages;
        services.shell = &shell;
        services.queryWindows = &factory;
        services.packageOpener = &controller;
        services.files = &prompter;
        window = std::make_unique<MainWindow>(services);
        window->show();
        flushTimer(window->findChild<QTimer *>(QStringLiteral("timerMain")));
        return *window;
    }

    QAction *action(const char *name) const
    {
        // Looks actions up by object name; this returns null if no such action exists.
        return window->findChild<QAction *>(QLatin1String(name));
    }

    /// Drags `urls` over `target` (the window when none) and drops them there; true when the
    /// window took them.
    bool drop(const QList<QUrl> &urls, QWidget *target = nullptr)
    {
        // The events are sent directly as Qt drag and drop would deliver them. The helper stops
        // when the enter is refused, because a drop only follows an accepted enter, and
        // processEvents lets work queued by the drop run before the result is read.
        if (!target)
            target = window.get();
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        QCoreApplication::processEvents();
        return dropped.isAccepted();
    }

    std::unique_ptr<SettingsStore> store;
    FakeDesktopShell desktop;
    ShellHelpers shell{desktop, messages};
    FakeQueryWindowFactory factory;
    FakeFilePrompter prompter;
    std::unique_ptr<MainWindow> window;
};

TEST_F(PackageOpenWindowTest, StartUpPromptOpensThePackageIntoANewTab)
{
    const QString file = path(QStringLiteral("first.rcb"));
    writePackage(file);
    // The fake prompter answers the start-up prompt with this file.
    prompter.packageAnswers = {file};

    shownWindow();

    EXPECT_EQ(prompter.packagePrompts, 1);
    ASSERT_EQ(factory.created.size(), 1);
    EXPECT_EQ(factory.created[0]->packageFile, file);
    // A successful open names the tab as a package tab, adds the file to the recent list and
    // enables the query commands.
    EXPECT_EQ(window->queryWindowTabs()->tabText(0), QStringLiteral("Query window 1 (package)"));
    EXPECT_TRUE(window->queryWindowTabs()->updatesEnabled());
    EXPECT_EQ(window->recentPackages().items(), QStringList{file});
    EXPECT_TRUE(action("actRunQuery")->isEnabled());
    EXPECT_TRUE(action("actSaveSQLScript")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PackageOpenWindowTest, FailedPackageLeavesRecentListAndCommandsAsTheyWere)
{
    const QString earlier = path(QStringLiteral("earlier.rcb"));
    const QString locked = path(QStringLiteral("locked.rcb"));
    writePackage(locked, QStringLiteral("right"));
    shownWindow();
    window->recentPackages().add(earlier);
    answers.queue = {std::nullopt};

    // Cancel at the password prompt fails the open.
    window->openPackage(locked);

    // The recent list keeps only the earlier entry, and no tab is created.
    EXPECT_EQ(window->recentPackages().items(), QStringList{earlier});
    EXPECT_EQ(window->queryWindowTabs()->count(), 0);
    EXPECT_FALSE(action("actRunQuery")->isEnabled());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].secondText,
              openingError(locked, QStringLiteral("Wrong password entered.")));
}

TEST_F(PackageOpenWindowTest, DroppedLocalPackagesOpenAndOtherDropsAreIgnored)
{
    const QString first = path(QStringLiteral("first.rcb"));
    const QString second = path(QStringLiteral("SECOND.RCB"));
    const QString text = path(QStringLiteral("notes.txt"));
    writePackage(first);
    writePackage(second);
    writeText(text);
    shownWindow();

    // A text file and a remote URL are both refused at drag enter, so nothing opens.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(text)}));
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.com/remote.rcb"))}));
    EXPECT_TRUE(factory.created.isEmpty());

    // In a mixed drop only the two packages open, in drop order. The upper-case "SECOND.RCB" shows
    // the extension is matched regardless of case, and the recent list puts the newest first.
    EXPECT_TRUE(
        drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(text), QUrl::fromLocalFile(second)}));
    ASSERT_EQ(factory.created.size(), 2);
    EXPECT_EQ(factory.created[0]->packageFile, first);
    EXPECT_EQ(factory.created[1]->packageFile, second);
    EXPECT_EQ(window->recentPackages().items(), (QStringList{second, first}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(PackageOpenWindowTest, PackageDroppedOnAControlThatTakesDropsStillOpens)
{
    const QString file = path(QStringLiteral("onto-editor.rcb"));
    writePackage(file);
    shownWindow();
    // Empty name and password give an ordinary query window, whose editor serves as the drop
    // target.
    window->newQueryWindow({}, {});
    QPlainTextEdit *editor = factory.created.at(0)->editor;
    ASSERT_TRUE(editor->acceptDrops());

    // The editor takes drops itself, yet the package still opens in a new window and no text lands
    // in the editor.
    EXPECT_TRUE(drop({QUrl::fromLocalFile(file)}, editor->viewport()));

    ASSERT_EQ(factory.created.size(), 2);
    EXPECT_EQ(factory.created[1]->packageFile, file);
    EXPECT_TRUE(editor->toPlainText().isEmpty());
}

TEST(PasswordDialog, ShowsAMaskedEditWithOkAsDefaultAndCancelOnEscape)
{
    PasswordDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter Password"));
    EXPECT_EQ(dialog.headerPanel()->caption(), QStringLiteral("Enter password"));
    EXPECT_EQ(dialog.passwordLabel()->text(), QStringLiteral("&Password"));
    EXPECT_EQ(dialog.passwordLabel()->buddy(), dialog.passwordEdit());
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(dialog.copyButton()->isHidden());

    // Typed into the shown dialog: the edit masks with "*", Return confirms, Escape cancels.
    auto typeThenPress = [](int key, QString *shownText) {
        // Each presenter shows the dialog, types "pä✓", records the masked display text and sends
        // the key to the edit. The dialog must then close from that key alone.
        return [key, shownText](PasswordDialog &shown) {
            shown.show();
            EXPECT_TRUE(shown.passwordEdit()->text().isEmpty()) << "starts empty";
            shown.passwordEdit()->setText(QStringLiteral("pä✓"));
            *shownText = shown.passwordEdit()->displayText();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(shown.passwordEdit(), &press);
            EXPECT_FALSE(shown.isVisible());
            return shown.result();
        };
    };

    QString shownText;
    QByteArray password = "before";
    dialog.setPresenter(typeThenPress(Qt::Key_Escape, &shownText));
    // On Escape, prompt returns false and leaves the caller's bytes untouched.
    EXPECT_FALSE(dialog.prompt(password));
    EXPECT_EQ(password, QByteArray("before"));

    dialog.setPresenter(typeThenPress(Qt::Key_Return, &shownText));
    // On Return, prompt stores the typed text as UTF-8 and clears the edit. The masked display
    // showed one "*" per character, three in all.
    EXPECT_TRUE(dialog.prompt(password));
    EXPECT_EQ(password, QByteArray("p\xc3\xa4\xe2\x9c\x93"));
    EXPECT_EQ(shownText, QStringLiteral("***"));
    EXPECT_TRUE(dialog.passwordEdit()->text().isEmpty());
}

TEST(PackageLoadProgressDialog, TellsTheDataSetAndRowsAndShowsOnlyForSlowLoads)
{
    QWidget owner;
    PackageLoadProgressDialog dialog(&owner);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("dlgLoadProgress"));

    // Quick: never shown.
    dialog.begin(3);
    // Data set index 1 of 3 with no row total: the value advances by finished data sets, so it
    // reads 1 × kSteps / 3.
    dialog.dataSet(1, QStringLiteral("ds2"));
    dialog.rows(12345);
    EXPECT_EQ(dialog.value(), LoadProgressMeter::kSteps / 3) << "no row total: data sets count";
    EXPECT_EQ(dialog.maximum(), LoadProgressMeter::kSteps);
    // The label numbers data sets from one and formats the row count for the current locale.
    EXPECT_EQ(dialog.labelText(), QStringLiteral("Reading data set 2 of 3 (ds2)...\n%1 rows read")
                                      .arg(QLocale().toString(12345)));
    EXPECT_FALSE(dialog.isVisible());
    dialog.end();
    EXPECT_FALSE(dialog.isVisible());

    // Slow: shown while rows arrive, although the load never returns to the event loop.
    dialog.setMinimumDuration(0);
    dialog.begin(1);
    dialog.dataSet(0, QStringLiteral("ds1"));
    dialog.rows(10);
    EXPECT_TRUE(dialog.isVisible());
    dialog.end();
    EXPECT_FALSE(dialog.isVisible());
}

// Reads the bar's position as a whole percent of its range; 100LL keeps the multiplication out of
// int range.
int barPercent(const PackageLoadProgressDialog &dialog)
{
    const auto *bar = dialog.findChild<QProgressBar *>();
    return static_cast<int>(100LL * (bar->value() - bar->minimum()) /
                            (bar->maximum() - bar->minimum()));
}

TEST(PackageLoadProgressDialog, TheBarFollowsRowsAcrossDataSets)
{
    QWidget parent;
    PackageLoadProgressDialog dialog(&parent);
    dialog.begin(2);
    // Worked numbers for a 1,000,000-row total: 250,000 rows in ds1 give 25%. Ds1 ends at 400,000,
    // then 300,000 rows in ds2 add to that, giving 700,000 rows and 70%. The label shows that
    // running total.
    dialog.totalRows(1'000'000);
    dialog.dataSet(0, QStringLiteral("ds1"));
    EXPECT_EQ(barPercent(dialog), 0);
    dialog.rows(250'000);
    EXPECT_EQ(barPercent(dialog), 25);
    dialog.rows(400'000);
    dialog.dataSet(1, QStringLiteral("ds2"));
    dialog.rows(300'000);
    EXPECT_EQ(barPercent(dialog), 70);
    EXPECT_TRUE(dialog.labelText().contains(QStringLiteral("data set 2 of 2 (ds2)")))
        << dialog.labelText().toStdString();
    EXPECT_TRUE(dialog.labelText().contains(QLocale().toString(700'000)));
    dialog.end();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(PackageLoadProgressDialog, CancelAsksTheLoaderToStopUntilTheNextLoad)
{
    QWidget parent;
    PackageLoadProgressDialog dialog(&parent);
    dialog.begin(1);
    dialog.show();
    EXPECT_FALSE(dialog.cancelRequested());
    auto *cancel = dialog.findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    // Once set, the cancel request survives further rows until end, and the next begin clears it.
    EXPECT_TRUE(dialog.cancelRequested());
    dialog.rows(10);
    EXPECT_TRUE(dialog.cancelRequested()) << "stays until the loader has ended";
    dialog.end();
    dialog.begin(1);
    EXPECT_FALSE(dialog.cancelRequested()) << "a new load is not cancelled by the last one";
}

TEST(PackageLoadProgressDialog, TitleAndCaptionFitItsWidth)
{
    QWidget parent;
    PackageLoadProgressDialog dialog(&parent);
    // Twelve data sets and nine-digit row counts make a long caption. After adjustSize, the dialog
    // must be at least the title's width plus 100 pixels, and the label no narrower than its size
    // hint.
    dialog.begin(12);
    dialog.totalRows(123'456'789);
    dialog.dataSet(10, QStringLiteral("ds11"));
    dialog.rows(98'765'432);
    dialog.show();
    dialog.adjustSize();
    const QFontMetrics metrics(dialog.font());
    EXPECT_GE(dialog.width(), metrics.horizontalAdvance(dialog.windowTitle()) + 100)
        << "room for the title beside the title bar's buttons";
    const auto *label = dialog.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->width(), label->sizeHint().width()) << "the caption is not cut";
    dialog.end();
}

} // namespace

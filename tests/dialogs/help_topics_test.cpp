/*
 * Tests the user manual and the help that opens it. HelpTopics maps each context number to a page;
 * the first test checks that every such page exists and is linked from the contents page, and that
 * every relative link in the manual lands on a file. HelpService, installed as an application
 * event filter, turns F1 into the page of the nearest tagged widget and shows it in a HelpWindow,
 * while fake desktop and message services record what would reach the system. The last test drives
 * HelpWindow's contents list, history, find box and links out.
 */
#include "app/widgets/help_service.h"
#include "app/widgets/help_window.h"
#include "core/help_topics.h"
#include "core/shell_helpers.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

using namespace rowcrate;

TEST(HelpTopics, EveryContextHasAPageReachableFromTheContents)
{
    const QString manual = HelpTopics::findManual(QStringLiteral(ROWCRATE_SOURCE_DIR));
    // The returned folder ends in a slash, since page names are appended to it directly.
    ASSERT_EQ(manual, QStringLiteral(ROWCRATE_SOURCE_DIR "/help/"));
    QFile contents(manual + HelpTopics::contentsPage());
    ASSERT_TRUE(contents.open(QIODevice::ReadOnly));
    const QString index = QString::fromUtf8(contents.readAll());
    for (const int context : HelpTopics::allContexts()) {
        const QString page = HelpTopics::pageOf(context);
        QFile file(manual + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("<h1>")));
        // The contents page must link each page by its exact relative path.
        EXPECT_TRUE(index.contains(QStringLiteral("href=\"%1\"").arg(page))) << context;
    }
    // Every link inside the manual leads to a file of the manual.
    const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)\""));
    // Pages in topics get a "topics/" prefix by replacing the empty match at the start of each
    // name.
    const QStringList pages = QDir(manual).entryList({"*.html"}, QDir::Files) +
                              QDir(manual + "topics")
                                  .entryList({"*.html"}, QDir::Files)
                                  .replaceInStrings(QRegularExpression("^"), "topics/");
    for (const QString &page : pages) {
        QFile file(manual + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (auto it = href.globalMatch(html); it.hasNext();) {
            // A link resolves against the folder of its own page, so topics pages can link to each
            // other by bare name.
            const QString target = QFileInfo(manual + page).dir().filePath(it.next().captured(1));
            EXPECT_TRUE(QFileInfo::exists(target))
                << page.toStdString() << " -> " << target.toStdString();
        }
    }
    // A context with no page gives an empty name.
    EXPECT_TRUE(HelpTopics::pageOf(4711).isEmpty());
}

TEST(HelpService, F1OpensTheTopicOfTheInnermostTaggedWidgetInTheHelpWindow)
{
    test::FakeDesktopShell desktop;
    test::FakeMessageService messages;
    ShellHelpers shell(desktop, messages);
    HelpService help(QStringLiteral(ROWCRATE_SOURCE_DIR "/help/"), shell, messages);
    // An application event filter sees the key press before the line edit does.
    qApp->installEventFilter(&help);

    QWidget window;
    HelpTopics::setContext(&window, HelpTopics::kQueryWindow);
    auto *panel = new QWidget(&window);
    HelpTopics::setContext(panel, HelpTopics::kNotesPanel);
    auto *inPanel = new QLineEdit(panel);
    auto *outside = new QLineEdit(&window);
    window.show();

    QStringList pages;
    // inPanel lies inside the Notes panel and outside only inside the window, so the two presses
    // should pick different contexts.
    for (QWidget *target : {static_cast<QWidget *>(inPanel), static_cast<QWidget *>(outside)}) {
        // The window is made active before each press so the target can hold keyboard focus.
        QApplication::setActiveWindow(&window);
        target->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        ASSERT_NE(help.window(), nullptr);
        pages << help.window()->currentPage();
    }
    qApp->removeEventFilter(&help);
    // The edit inside the panel gets the panel's page; the other falls back to the window's page.
    EXPECT_EQ(pages, QStringList({"topics/11030.html", "topics/11000.html"}));
    EXPECT_TRUE(help.window()->isVisible());
    EXPECT_TRUE(desktop.opened.isEmpty()) << "no browser needed";
    EXPECT_TRUE(help.window()->browser()->toPlainText().contains("Notes"));

    // With no manual folder, showContents reports one message and creates no window.
    HelpService missing(QString(), shell, messages);
    missing.showContents();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].firstText, "The user manual is not installed.");
    EXPECT_EQ(missing.window(), nullptr);
}

TEST(HelpWindow, ContentsBackForwardFindAndLinksOut)
{
    test::FakeDesktopShell desktop;
    test::FakeMessageService messages;
    ShellHelpers shell(desktop, messages);
    HelpWindow w(QStringLiteral(ROWCRATE_SOURCE_DIR "/help/"), shell);
    w.showPage(HelpTopics::contentsPage());
    EXPECT_EQ(w.currentPage(), "index.html");
    EXPECT_FALSE(w.backAction()->isEnabled());

    // The contents list names the pages the contents page links to, in its order.
    QListWidget *contents = w.contents();
    ASSERT_GE(contents->count(), 3);
    EXPECT_EQ(contents->item(1)->text(), "The main window");
    contents->setCurrentRow(2);
    // The row is made current and itemClicked is emitted, as a real click on that item would do.
    Q_EMIT contents->itemClicked(contents->item(2));
    EXPECT_EQ(w.currentPage(), "topics/11000.html");

    // A link inside the manual stays in the window.
    Q_EMIT w.browser()->anchorClicked(QUrl("11030.html"));
    EXPECT_EQ(w.currentPage(), "topics/11030.html");
    // Back and forward walk the pages visited, in order.
    w.backAction()->trigger();
    EXPECT_EQ(w.currentPage(), "topics/11000.html");
    EXPECT_TRUE(w.forwardAction()->isEnabled());
    w.forwardAction()->trigger();
    EXPECT_EQ(w.currentPage(), "topics/11030.html");
    w.homeAction()->trigger();
    EXPECT_EQ(w.currentPage(), "index.html");

    // Find in page: Enter finds, goes round once, and says when the text is not there.
    const auto enter = [&w](const QString &text, Qt::KeyboardModifiers mods = {}) {
        w.findEdit()->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, mods);
        QApplication::sendEvent(w.findEdit(), &press);
        // Returns the text the find selected, empty when nothing was found.
        return w.browser()->textCursor().selectedText();
    };
    // Matching ignores case; the selection holds the page's own spelling.
    EXPECT_EQ(enter("main WINDOW"), "main window");
    EXPECT_TRUE(w.findStatus()->text().isEmpty());
    EXPECT_EQ(enter("zzqq"), "");
    EXPECT_EQ(w.findStatus()->text(), "\"zzqq\" not found");
    // Enter with Shift held still finds the phrase.
    EXPECT_EQ(enter("Rowcrate package", Qt::ShiftModifier), "Rowcrate package");

    // Links out of the manual go to the desktop.
    Q_EMIT w.browser()->anchorClicked(QUrl("https://example.org/x"));
    EXPECT_EQ(desktop.opened, QStringList{"https://example.org/x"});
    // Following the outside link leaves the current page as it was.
    EXPECT_EQ(w.currentPage(), "index.html");
}

#include "app/widgets/help_service.h"
#include "core/help_topics.h"
#include "core/shell_helpers.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace rowcrate;

TEST(HelpTopics, EveryContextHasAPageReachableFromTheContents)
{
    const QString manual = HelpTopics::findManual(QStringLiteral(ROWCRATE_SOURCE_DIR));
    ASSERT_EQ(manual, QStringLiteral(ROWCRATE_SOURCE_DIR "/help/"));
    QFile contents(manual + HelpTopics::contentsPage());
    ASSERT_TRUE(contents.open(QIODevice::ReadOnly));
    const QString index = QString::fromUtf8(contents.readAll());
    for (const int context : HelpTopics::allContexts()) {
        const QString page = HelpTopics::pageOf(context);
        QFile file(manual + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("<h1>")));
        EXPECT_TRUE(index.contains(QStringLiteral("href=\"%1\"").arg(page))) << context;
    }
    // Every link inside the manual leads to a file of the manual.
    const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)\""));
    const QStringList pages = QDir(manual).entryList({"*.html"}, QDir::Files) +
                              QDir(manual + "topics")
                                  .entryList({"*.html"}, QDir::Files)
                                  .replaceInStrings(QRegularExpression("^"), "topics/");
    for (const QString &page : pages) {
        QFile file(manual + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = QFileInfo(manual + page).dir().filePath(it.next().captured(1));
            EXPECT_TRUE(QFileInfo::exists(target))
                << page.toStdString() << " -> " << target.toStdString();
        }
    }
    EXPECT_TRUE(HelpTopics::pageOf(4711).isEmpty());
}

TEST(HelpService, F1OpensTheTopicOfTheInnermostTaggedWidget)
{
    test::FakeDesktopShell desktop;
    test::FakeMessageService messages;
    ShellHelpers shell(desktop, messages);
    HelpService help(QStringLiteral("/opt/manual/"), shell, messages);
    qApp->installEventFilter(&help);

    QWidget window;
    HelpTopics::setContext(&window, HelpTopics::kQueryWindow);
    auto *panel = new QWidget(&window);
    HelpTopics::setContext(panel, HelpTopics::kNotesPanel);
    auto *inPanel = new QLineEdit(panel);
    auto *outside = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);

    const auto pressF1 = [](QWidget *target) {
        target->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    pressF1(inPanel);
    pressF1(outside);
    qApp->removeEventFilter(&help);
    EXPECT_EQ(desktop.opened,
              (QStringList{QUrl::fromLocalFile("/opt/manual/topics/11030.html").toString(),
                           QUrl::fromLocalFile("/opt/manual/topics/11000.html").toString()}));

    HelpService missing(QString(), shell, messages);
    missing.showContents();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].firstText, "The user manual is not installed.");
}

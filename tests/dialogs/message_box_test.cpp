/*
 * Tests the message box widget and the helpers behind it: text assembly, resize and centring
 * arithmetic, and turning plain text into HTML links. The widget tests use a RecordingBox, whose
 * presenter and beeper add to one event list, so the order of beep and show can be checked without
 * a real window or sound. Each show call refills the same box, so several tests call it again and
 * check what carries over, such as a hidden text area or the support label. Child widgets are
 * found by object name through the child helper.
 */
#include "core/message_box_geometry.h"
#include "core/message_texts.h"
#include "core/text_links.h"
#include "widgetkit/header_panel.h"
#include "widgetkit/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

// A message box whose showing and beeping are recorded instead of performed.
struct RecordingBox {
    // The constructor argument is the support address that the about box later turns into a mailto
    // link.
    RecordingBox() : box(QStringLiteral("desk@rowcrate.test"))
    {
        // The presenter takes the place of the real showing step, and it records the window title,
        // so a test can see which caption was set before the box was presented.
        box.setPresenter([this](MessageBox &shown) {
            events.append(QStringLiteral("show:") + shown.windowTitle());
        });
        // Beeps go into the same list as shows, so their order is checked: an error box yields
        // beep, then show:Error.
        box.setBeeper([this] { events.append(QStringLiteral("beep")); });
    }

    MessageBox box;
    QStringList events;
};

// Finds a descendant by object name and returns null if no child of type T has that name; callers
// dereference the result directly.
template <typename T> T *child(QWidget &parent, const char *name)
{
    return parent.findChild<T *>(QLatin1String(name));
}

} // namespace

TEST(MessageTexts, BodiesCaptionsAndClipboardForm)
{
    EXPECT_EQ(MessageTexts::body(QStringLiteral("First"), QStringLiteral("Second")),
              QStringLiteral("First\r\n\r\nSecond"));
    // An empty second text still leaves both CRLF separators, so the body always ends in the blank
    // line.
    EXPECT_EQ(MessageTexts::body(QStringLiteral("Only"), {}), QStringLiteral("Only\r\n\r\n"));
    EXPECT_EQ(MessageTexts::windowCaption(MessageKind::Error), QStringLiteral("Error"));
    EXPECT_EQ(MessageTexts::heading(MessageKind::Error), QStringLiteral("Application error"));
    EXPECT_EQ(MessageTexts::windowCaption(MessageKind::About), QStringLiteral("About"));
    EXPECT_EQ(MessageTexts::heading(MessageKind::About), QStringLiteral("About Rowcrate Viewer"));

    // clipboardText adds a final CRLF only when one is missing and turns a lone LF into CRLF, so
    // a\nb\r\n becomes a\r\nb\r\n and not a doubled ending.
    EXPECT_EQ(MessageTexts::clipboardText(QStringLiteral("a\r\n\r\nb")),
              QStringLiteral("a\r\n\r\nb\r\n"));
    EXPECT_EQ(MessageTexts::clipboardText(QStringLiteral("a\nb\r\n")),
              QStringLiteral("a\r\nb\r\n"));

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(MessageTexts::aboutText(QStringLiteral("1.4.2"), QDate(2013, 5, 21), english),
              QStringLiteral("Version 1.4.2 (release date: ") +
                  english.toString(QDate(2013, 5, 21), QLocale::LongFormat) + QStringLiteral(")"));
    // An empty version is accepted, and the text keeps two spaces where the version would be.
    EXPECT_TRUE(MessageTexts::aboutText({}, QDate(2013, 5, 21), english)
                    .startsWith(QStringLiteral("Version  (release date: ")));
    // Spaces in the subject are percent-encoded as %20.
    EXPECT_EQ(MessageTexts::mailtoLink(QStringLiteral("a@b.test"),
                                       QStringLiteral("Rowcrate Viewer support request")),
              QStringLiteral("mailto:a@b.test?subject=Rowcrate%20Viewer%20support%20request"));
}

TEST(MessageBoxGeometry, HidingAndShowingTheTextAreaAreInverse)
{
    // Going from shown to hidden removes the text area height less 24: 205 - 24 = 181, so 338
    // becomes 157. The next line reverses this, and an unchanged state leaves 338 as it is.
    EXPECT_EQ(MessageBoxGeometry::resizedHeight(338, true, false, 205), 338 - 181);
    EXPECT_EQ(MessageBoxGeometry::resizedHeight(157, false, true, 205), 338);
    EXPECT_EQ(MessageBoxGeometry::resizedHeight(338, true, true, 205), 338);
    // x = 100 + (801 - 500) / 2 = 100 + 150 = 250, and y = 50 + (600 - 338) / 2 = 50 + 131 = 181;
    // the odd width difference loses its half pixel.
    EXPECT_EQ(MessageBoxGeometry::centredOver(QRect(100, 50, 801, 600), QSize(500, 338)),
              QPoint(250, 181));
    // x = -1920 + (1000 - 503) / 2 = -1920 + 248 = -1672, and y = (700 - 339) / 2 = 180, so a
    // negative origin does not change the rounding.
    EXPECT_EQ(MessageBoxGeometry::centredOver(QRect(-1920, 0, 1000, 700), QSize(503, 339)),
              QPoint(-1672, 180))
        << "halves toward zero, also left of the primary screen";
}

TEST(MessageBox, ErrorBoxBeepsThenShowsItsTexts)
{
    RecordingBox r;
    // showErrorBox beeps before it presents the box, while showMessage with the Error kind further
    // down presents it with no beep.
    r.box.showErrorBox(QStringLiteral("Error opening package file."), QStringLiteral("Why"));
    EXPECT_EQ(r.events, QStringList({"beep", "show:Error"}));
    EXPECT_EQ(r.box.heading(), QStringLiteral("Application error"));
    EXPECT_EQ(r.box.text(), QStringLiteral("Error opening package file.\r\n\r\nWhy"));
    // The header image follows the kind: error shows imgHeader0, and the about test below expects
    // imgHeader2.
    EXPECT_TRUE(child<QLabel>(r.box, "imgHeader0")->isVisibleTo(&r.box));
    EXPECT_FALSE(child<QLabel>(r.box, "imgHeader2")->isVisibleTo(&r.box));

    r.events.clear();
    r.box.showMessage(MessageKind::Error, QStringLiteral("File does not exist."), {});
    EXPECT_EQ(r.events, QStringList{"show:Error"}) << "no beep";

    // Copy puts the clipboard form of the body on the clipboard; the body already ends in CRLF, so
    // no further CRLF is added.
    r.box.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("File does not exist.\r\n\r\n"));
}

TEST(MessageBox, OkAloneAnswersEscape)
{
    RecordingBox r;
    r.box.showErrorBox(QStringLiteral("x"), QStringLiteral("y"));
    // With Cancel hidden, OK is the only button. It sits at x 412, is the default, and Escape
    // closes the box as accepted, not rejected.
    EXPECT_TRUE(r.box.cancelButton()->isHidden());
    EXPECT_EQ(r.box.okButton()->x(), 412);
    EXPECT_TRUE(r.box.okButton()->isDefault());
    // open shows the dialog without blocking, so the key event can be sent while the box is
    // visible.
    r.box.open();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&r.box, &escape);
    EXPECT_FALSE(r.box.isVisible());
    EXPECT_EQ(r.box.result(), QDialog::Accepted);
}

TEST(MessageBox, EmptyTextsHideTheTextAreaAndTextGrowsItBack)
{
    RecordingBox r;
    r.box.showErrorBox(QStringLiteral("x"), {});
    // A box with text has kClientHeight. The browser's height is read only after open, when layout
    // has given it the size the user sees.
    const int fullHeight = r.box.height();
    EXPECT_EQ(fullHeight, MessageBox::kClientHeight);
    r.box.open(); // laid out as the user sees it
    const int textHeight = child<QTextBrowser>(r.box, "mmText")->height();
    r.box.close();
    ASSERT_GT(textHeight, 150);

    // With both texts empty, the browser is hidden and the box shrinks by the browser height less
    // 24, the same rule resizedHeight follows.
    r.box.showErrorBox({}, {});
    EXPECT_FALSE(r.box.isTextShown());
    EXPECT_TRUE(child<QTextBrowser>(r.box, "mmText")->isHidden());
    EXPECT_EQ(r.box.height(), fullHeight - (textHeight - 24));

    // A second empty call must not shrink the box again, and text coming back restores the full
    // height.
    r.box.showErrorBox({}, {});
    EXPECT_EQ(r.box.height(), fullHeight - (textHeight - 24)) << "hidden stays hidden";
    r.box.showErrorBox({}, QStringLiteral("back"));
    EXPECT_TRUE(r.box.isTextShown());
    EXPECT_EQ(r.box.height(), fullHeight);
}

TEST(MessageBox, AboutBoxShowsVersionAndSupportLinkThatTheNextErrorHides)
{
    RecordingBox r;
    QStringList links;
    QObject::connect(&r.box, &MessageBox::openLinkRequested,
                     [&](const QString &link) { links.append(link); });
    // The release date feeds aboutText; the body is that text plus the two CRLFs of an empty
    // second part.
    r.box.setReleaseDate(QDate(2013, 5, 21));
    r.box.showAboutBox();
    EXPECT_EQ(r.events, QStringList{"show:About"});
    EXPECT_EQ(r.box.heading(), QStringLiteral("About Rowcrate Viewer"));
    EXPECT_EQ(r.box.text(),
              MessageTexts::aboutText(QStringLiteral(ROWCRATE_VERSION), QDate(2013, 5, 21)) +
                  QStringLiteral("\r\n\r\n"));
    auto *support = child<QLabel>(r.box, "lblSupport");
    EXPECT_TRUE(support->isVisibleTo(&r.box));
    EXPECT_TRUE(child<QLabel>(r.box, "imgHeader2")->isVisibleTo(&r.box));
    // Emitting linkActivated acts as a click on the label. The box builds a mailto link from its
    // constructor address and a fixed subject and passes it on through openLinkRequested instead
    // of opening it.
    Q_EMIT support->linkActivated(QStringLiteral("support"));
    EXPECT_EQ(links, QStringList{"mailto:desk@rowcrate.test?subject=Rowcrate%20Viewer%20support%"
                                 "20request"});

    // The support label belongs only to the about kind, so the next error box hides it and sets
    // the error caption again.
    r.box.showErrorBox(QStringLiteral("e"), {});
    EXPECT_FALSE(support->isVisibleTo(&r.box));
    EXPECT_EQ(r.box.windowTitle(), QStringLiteral("Error"));
}

TEST(MessageBox, LinksInTheTextCanBeClicked)
{
    RecordingBox r;
    QStringList links;
    QObject::connect(&r.box, &MessageBox::openLinkRequested,
                     [&](const QString &link) { links.append(link); });
    // The text is turned into HTML before display, so the browser holds an anchor without the
    // final full stop; clicks on it are passed on through openLinkRequested.
    r.box.showErrorBox(QStringLiteral("See https://rowcrate.test/faq."), {});
    auto *text = child<QTextBrowser>(r.box, "mmText");
    Q_EMIT text->anchorClicked(QUrl(QStringLiteral("https://rowcrate.test/faq")));
    EXPECT_EQ(links, QStringList{"https://rowcrate.test/faq"});
    EXPECT_TRUE(text->toHtml().contains(QStringLiteral("href=\"https://rowcrate.test/faq\"")));
}

TEST(MessageBox, ShowsCentredOverItsOwner)
{
    RecordingBox r;
    // The owner is shown first, so its frame geometry is real when the box centres over it.
    QWidget owner;
    owner.setGeometry(200, 100, 900, 700);
    owner.show();
    r.box.setOwnerWindow(&owner);
    r.box.showErrorBox(QStringLiteral("x"), {});
    r.box.open();
    const QPoint expected =
        MessageBoxGeometry::centredOver(owner.frameGeometry(), r.box.frameGeometry().size());
    // The position is centredOver applied to both frame geometries, and focus starts on OK.
    EXPECT_EQ(r.box.pos(), expected);
    EXPECT_EQ(r.box.focusWidget(), r.box.okButton());
    r.box.close();
}

TEST(TextLinks, WebAndMailAddressesBecomeLinks)
{
    const struct {
        const char *text;
        const char *href;
    } cases[] = {
        {"go to https://a.test/x?y=1.", "https://a.test/x?y=1"},
        {"(www.rowcrate.test)", "http://www.rowcrate.test"},
        {"mail desk@rowcrate.test, please", "mailto:desk@rowcrate.test"},
        {"mailto:a@b.test?subject=Hi", "mailto:a@b.test?subject=Hi"},
    };
    for (const auto &c : cases) {
        const QString html = linkifyPlainText(QLatin1String(c.text));
        EXPECT_TRUE(html.contains(QStringLiteral("href=\"%1\"").arg(QLatin1String(c.href))))
            << c.text << " -> " << html.toStdString();
    }
    // Text with no address gets no anchor, < and & are escaped, and CRLF becomes a single LF.
    const QString plain = linkifyPlainText(QStringLiteral("a < b & c\r\nnext"));
    EXPECT_FALSE(plain.contains(QStringLiteral("<a ")));
    EXPECT_TRUE(plain.contains(QStringLiteral("a &lt; b &amp; c\nnext")));
}

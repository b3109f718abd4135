/*
 * Builds a fixed-size message dialog on BaseDialog. It has a header band with an error or about
 * icon and caption, a read-only text browser whose links are raised as openLinkRequested, a copy
 * button, a support link shown only for the about box, and a single OK button. configure() sets
 * everything for one message kind and collapses or expands the dialog as the text area is hidden
 * or shown. present() then runs the stored presenter, a modal exec by default, and showErrorBox
 * also runs the stored beeper first.
 */
#include "widgetkit/message_box.h"

#include "core/message_box_geometry.h"
#include "core/message_texts.h"
#include "core/text_links.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/header_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace rowcrate
{

namespace
{

constexpr int kIconSize = 32;
constexpr int kIconLeft = 8;

// The macro's value when ROWCRATE_VERSION is defined at build time, otherwise an empty string.
QString programVersion()
{
#ifdef ROWCRATE_VERSION
    return QStringLiteral(ROWCRATE_VERSION);
#else
    return {};
#endif
}

} // namespace

MessageBox::MessageBox(const QString &supportAddress, QWidget *parent)
    : BaseDialog(parent), m_supportAddress(supportAddress)
{
    setObjectName(QStringLiteral("frmMessageBox"));
    setMinimumWidth(kMinimumWidth);
    // Width and height are both fixed here at the current width; setTextShown later changes the
    // height and keeps the width.
    setFixedSize(width(), kClientHeight);

    HeaderPanel *header = headerPanel();
    header->setHeaderHeight(kHeaderHeight);
    // Indenting the caption by the header height leaves room at the left for the icon placed at
    // kIconLeft.
    header->setCaptionIndent(kHeaderHeight);
    QFont headingFont = font();
    headingFont.setBold(true);
    headingFont.setPointSize(12);
    header->setHeaderFont(headingFont);
    header->bodyLayout()->setContentsMargins(8, 8, 8, 16);

    const QPixmap errorPixmap =
        AppIcons::pixmap(AppIcons::Picture::Error, kIconSize, devicePixelRatioF());
    const QPixmap aboutPixmap =
        AppIcons::pixmap(AppIcons::Picture::About, kIconSize, devicePixelRatioF());
    m_errorIcon = header->addPicture(errorPixmap, kIconLeft, QStringLiteral("imgHeader0"));
    // Both icons occupy the same spot; configure() makes at most one of them visible.
    m_aboutIcon = header->addPicture(aboutPixmap, kIconLeft, QStringLiteral("imgHeader2"));

    m_textArea = new QTextBrowser(header->body());
    m_textArea->setObjectName(QStringLiteral("mmText"));
    m_textArea->setReadOnly(true);
    // The browser does not follow links itself; anchorClicked passes each URL to whoever handles
    // openLinkRequested.
    m_textArea->setOpenLinks(false);
    m_textArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    header->bodyLayout()->addWidget(m_textArea);
    connect(m_textArea, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { Q_EMIT openLinkRequested(url.toString()); });

    m_supportLabel = new QLabel(bottomPanel());
    m_supportLabel->setObjectName(QStringLiteral("lblSupport"));
    m_supportLabel->setText(QStringLiteral("<a href=\"support\" style=\"color:#0000ff;\">%1</a>")
                                .arg(tr("Send a support request")));
    m_supportLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_supportLabel->setCursor(Qt::PointingHandCursor);
    m_supportLabel->adjustSize();
    // The support label is placed by hand 12 pixels right of the copy button and centred in the
    // bottom panel's height.
    m_supportLabel->move(copyButton()->geometry().right() + 12,
                         (kBottomHeight - m_supportLabel->height()) / 2);
    m_supportLabel->hide();
    connect(m_supportLabel, &QLabel::linkActivated, this,
            [this] { Q_EMIT openLinkRequested(supportLink()); });

    connect(copyButton(), &QToolButton::clicked, this, &MessageBox::copyToClipboard);
    okButton()->setDefault(true);

    // present() and showErrorBox() call these stored callables, which default to a modal exec and
    // the application beep.
    m_presenter = [](MessageBox &box) { box.exec(); };
    m_beeper = [] { QApplication::beep(); };
}

void MessageBox::configure(MessageKind kind, const QString &firstText, const QString &secondText)
{
    m_kind = kind;
    m_supportLabel->setVisible(kind == MessageKind::About);
    setWindowTitle(MessageTexts::windowCaption(kind));
    headerPanel()->setCaption(MessageTexts::heading(kind));
    m_errorIcon->setVisible(kind == MessageKind::Error);
    m_aboutIcon->setVisible(kind == MessageKind::About);

    m_text = MessageTexts::body(firstText, secondText);
    m_textArea->setHtml(linkifyPlainText(m_text));
    // With both texts empty the text area is hidden and the dialog shrinks to its header and
    // bottom panel.
    setTextShown(!firstText.isEmpty() || !secondText.isEmpty());

    // OK alone: at the right-hand place, answering Escape.
    cancelButton()->hide();
    okButton()->setText(tr("OK"));
    placeButton(okButton(), kRightButtonLeft);
    setEscapeButton(okButton());
}

void MessageBox::setTextShown(bool shown)
{
    // A repeated call with the same state changes nothing, so the saved height is not measured
    // again.
    if (shown == m_textShown)
        return;
    if (!shown) {
        // Measured from the fixed parts: a box never shown yet has not been laid out.
        const QMargins margins = headerPanel()->bodyLayout()->contentsMargins();
        // The text area's height is what remains after the header, the body margins and the bottom
        // panel. It is kept so that resizedHeight can give the space back when the text is shown
        // again.
        m_textAreaHeight = this->height() - headerPanel()->headerHeight() - margins.top() -
                           margins.bottom() - bottomPanel()->height();
    }
    const int height =
        MessageBoxGeometry::resizedHeight(this->height(), m_textShown, shown, m_textAreaHeight);
    m_textArea->setVisible(shown);
    m_textShown = shown;
    setFixedSize(width(), height);
}

QString MessageBox::heading() const
{
    return headerPanel()->caption();
}

QString MessageBox::supportLink() const
{
    return MessageTexts::mailtoLink(
        m_supportAddress, tr("%1 support request").arg(QStringLiteral("Rowcrate Viewer")));
}

void MessageBox::copyToClipboard()
{
    // Copies from m_text, the plain body before links are added, not from the HTML in the browser.
    QApplication::clipboard()->setText(MessageTexts::clipboardText(m_text));
}

void MessageBox::present()
{
    // With no presenter set, the box stays configured but nothing is shown.
    if (m_presenter)
        m_presenter(*this);
}

void MessageBox::showMessage(MessageKind kind, const QString &firstText, const QString &secondText)
{
    configure(kind, firstText, secondText);
    present();
}

void MessageBox::showErrorBox(const QString &firstText, const QString &secondText)
{
    configure(MessageKind::Error, firstText, secondText);
    // The beep comes after configure and before present() shows the dialog.
    if (m_beeper)
        m_beeper();
    present();
}

void MessageBox::showAboutBox()
{
    // The about text takes the build version and m_releaseDate; the second text is empty, so only
    // one text goes into the body.
    configure(MessageKind::About, MessageTexts::aboutText(programVersion(), m_releaseDate), {});
    present();
}

} // namespace rowcrate

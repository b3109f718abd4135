/*
 * Builds the Web Update dialog: a version line beside a picture, a read-only history view, and
 * Update and Cancel buttons wired to accept and reject. prepare() fills it from the history bytes
 * and, from the version comparison, decides which button is the default. showEvent() then centres
 * it over its parent's window and, for an up-to-date program, puts the focus on Cancel.
 */
#include "dialogs/widgets/update_information_dialog.h"

#include "core/help_topics.h"
#include "dialogs/version_history.h"
#include "widgetkit/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace rowcrate
{

UpdateInformationDialog::UpdateInformationDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpdateInformation"));
    setWindowTitle(tr("Web Update"));
    setModal(true);
    resize(532, 525);
    HelpTopics::setContext(this, HelpTopics::kUpdateCheck);

    auto *picture = new QLabel(this);
    picture->setFixedSize(48, 48);
    // Drawn at the screen's pixel ratio so the 48-pixel picture stays sharp on high-density
    // displays.
    picture->setPixmap(AppIcons::pixmap(AppIcons::Picture::About, 48, devicePixelRatioF()));
    m_currentVersion = new QLabel(this);
    m_currentVersion->setObjectName(QStringLiteral("lblCurrentVersion"));
    m_currentVersion->setWordWrap(true);
    auto *historyCaption = new QLabel(tr("Version history"), this);

    m_history = new QTextBrowser(this);
    m_history->setObjectName(QStringLiteral("htmlWhatsNew"));
    // Links in the history are not followed, so clicking one leaves the shown page in place.
    m_history->setOpenLinks(false);
    m_history->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_history->setFrameShape(QFrame::StyledPanel);
    // A white page whatever the desktop's palette, as the history's HTML is written for one.
    QPalette page = m_history->palette();
    page.setColor(QPalette::Base, Qt::white);
    page.setColor(QPalette::Text, Qt::black);
    m_history->setPalette(page);

    m_update = new QPushButton(tr("Update"), this);
    m_update->setObjectName(QStringLiteral("btnUpdate"));
    m_update->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_update, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(m_currentVersion, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_update);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(historyCaption);
    layout->addWidget(m_history, 1);
    layout->addLayout(buttons);
}

void UpdateInformationDialog::prepare(const QByteArray &text, const QString &programVersion)
{
    const QString html = VersionHistory::decode(text);
    m_latestVersion = VersionHistory::latestVersion(html);
    m_history->setHtml(html);
    // An exact string comparison: "2.0" and "2.0.0" count as different, so the Update button stays
    // visible.
    m_alreadyLatest = programVersion == m_latestVersion;
    if (m_alreadyLatest) {
        m_currentVersion->setText(
            tr("This version of Rowcrate Viewer is %1, which is the latest available version.")
                .arg(programVersion));
        m_update->hide();
        // With Update hidden, Cancel becomes the default so Enter closes the dialog.
        m_update->setDefault(false);
        m_cancel->setDefault(true);
        return;
    }
    m_currentVersion->setText(tr("This version of Rowcrate Viewer is %1.").arg(programVersion));
    m_update->show();
}

void UpdateInformationDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    if (m_alreadyLatest)
        m_cancel->setFocus();
}

} // namespace rowcrate

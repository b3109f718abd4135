/*
 * Builds the password prompt on the shared dialog frame and runs it through a replaceable
 * presenter. The constructor fixes the size, hides the copy button, and puts a label and a masked
 * edit into the header panel's body. prompt empties the edit, shows the dialog through the
 * presenter and copies the text out only on Accepted. showEvent gives the edit the focus every
 * time the dialog appears.
 */
#include "packages/widgets/password_dialog.h"

#include "widgetkit/apply_font_fix.h"
#include "widgetkit/header_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rowcrate
{

PasswordDialog::PasswordDialog(QWidget *parent) : BaseDialog(parent)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(tr("Enter Password"));
    // Keeps the width the frame chose and fixes the height at kClientHeight, 150, so the dialog
    // cannot be resized.
    setFixedSize(width(), kClientHeight);
    headerPanel()->setCaption(tr("Enter password"));
    headerPanel()->bodyLayout()->setContentsMargins(8, 8, 8, 8);
    copyButton()->hide();

    m_label = new QLabel(tr("&Password"), headerPanel()->body());
    m_label->setObjectName(QStringLiteral("lblPassword"));
    m_edit = new QLineEdit(headerPanel()->body());
    m_edit->setObjectName(QStringLiteral("edtPassword"));
    m_edit->setEchoMode(QLineEdit::Password);
    // The style's own mask character differs between platforms; this dialog always shows "*".
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    m_label->setBuddy(m_edit);
    headerPanel()->bodyLayout()->addWidget(m_label);
    headerPanel()->bodyLayout()->addWidget(m_edit);
    headerPanel()->bodyLayout()->addStretch(1);

    okButton()->setDefault(true);
    // The default presenter runs a modal event loop; setPresenter replaces it.
    m_presenter = [](PasswordDialog &dialog) { return dialog.exec(); };
    applyFontFix(this);
}

bool PasswordDialog::prompt(QByteArray &password)
{
    // Emptied before showing, so an earlier entry never reappears.
    m_edit->clear();
    // Any result other than Accepted counts as cancelled, including custom codes a presenter
    // returns.
    const bool confirmed = m_presenter(*this) == QDialog::Accepted;
    if (confirmed)
        password = m_edit->text().toUtf8();
    m_edit->clear();
    return confirmed;
}

void PasswordDialog::showEvent(QShowEvent *event)
{
    BaseDialog::showEvent(event);
    // Typing starts at once; Return still reaches OK, the default button.
    m_edit->setFocus();
}

} // namespace rowcrate

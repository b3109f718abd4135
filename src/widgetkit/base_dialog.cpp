/*
 * Builds the fixed-size dialog frame: a layout stacks the header panel over the bottom strip, and
 * the strip's buttons sit at absolute positions. OK and Cancel end the dialog accepted and
 * rejected, Escape goes through the escape button, and each show focuses OK and centres over the
 * owner.
 */
#include "widgetkit/base_dialog.h"

#include "core/message_box_geometry.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/header_panel.h"

#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace rowcrate
{

BaseDialog::BaseDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBaseDialog"));
    setWindowTitle(tr("Error"));
    setFixedSize(503, 307);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new HeaderPanel(this);
    m_header->setObjectName(QStringLiteral("pnlHeader"));
    // Stretch 1 gives the header all height the strip leaves: 307 - 61 = 246 pixels.
    layout->addWidget(m_header, 1);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("pnlBottom"));
    m_bottom->setFixedHeight(kBottomHeight);
    layout->addWidget(m_bottom);

    m_copy = new QToolButton(m_bottom);
    m_copy->setObjectName(QStringLiteral("btnCopyToClipboard"));
    m_copy->setToolTip(tr("Copy to clipboard"));
    m_copy->setIcon(AppIcons::icon(AppIcons::Picture::CopyToClipboard));
    m_copy->setIconSize(QSize(16, 16));
    m_copy->setAutoRaise(true);
    // Centred vertically: (61 - 25) / 2 = 18.
    m_copy->setGeometry(8, (kBottomHeight - kButtonHeight) / 2, kButtonHeight, kButtonHeight);

    m_ok = new QPushButton(tr("OK"), m_bottom);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    placeButton(m_ok, kSecondButtonLeft);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    m_cancel = new QPushButton(tr("Cancel"), m_bottom);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    placeButton(m_cancel, kRightButtonLeft);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_escapeButton = m_cancel;
}

void BaseDialog::setOwnerWindow(QWidget *owner)
{
    m_owner = owner;
}

void BaseDialog::placeButton(QPushButton *button, int left)
{
    // A button whose size hint is taller than 25 keeps that height and stays centred; a 30-pixel
    // button sits at y 15.
    const int height = std::max(kButtonHeight, button->sizeHint().height());
    button->setGeometry(left, (kBottomHeight - height) / 2, kButtonWidth, height);
}

void BaseDialog::reject()
{
    // Clicking runs whatever the escape button does; a hidden or disabled one falls back to plain
    // rejection.
    if (m_escapeButton && !m_escapeButton->isHidden() && m_escapeButton->isEnabled())
        m_escapeButton->click();
    else
        done(QDialog::Rejected);
}

void BaseDialog::showEvent(QShowEvent *event)
{
    if (!m_ok->isHidden() && m_ok->isEnabled())
        m_ok->setFocus();
    if (m_owner) {
        // Ties the dialog's native window to the owner's for the window system.
        if (QWindow *handle = windowHandle(); handle && m_owner->windowHandle())
            handle->setTransientParent(m_owner->windowHandle());
        move(MessageBoxGeometry::centredOver(m_owner->frameGeometry(), frameGeometry().size()));
    }
    QDialog::showEvent(event);
}

} // namespace rowcrate

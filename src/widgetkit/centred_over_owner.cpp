/*
 * Filters events of a dialog and its owner's top-level window. The dialog's Show centres it, and
 * the owner's moves and resizes recentre it while it is visible and still where it was last
 * placed.
 */
#include "widgetkit/centred_over_owner.h"

#include "core/message_box_geometry.h"

#include <QEvent>
#include <QWidget>

namespace rowcrate
{

CentredOverOwner::CentredOverOwner(QWidget *dialog, QWidget *owner)
    : m_dialog(dialog), m_owner(owner ? owner->window() : nullptr)
{
    if (!m_dialog || !m_owner)
        return;
    m_dialog->installEventFilter(this);
    m_owner->installEventFilter(this);
    if (m_dialog->isVisible())
        centre();
}

CentredOverOwner::~CentredOverOwner()
{
    if (m_dialog)
        m_dialog->removeEventFilter(this);
    if (m_owner)
        m_owner->removeEventFilter(this);
}

bool CentredOverOwner::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_dialog && type == QEvent::Show) {
        centre();
    } else if (watched == m_owner && (type == QEvent::Resize || type == QEvent::Move) && m_dialog &&
               m_dialog->isVisible()) {
        // A dialog the user has moved stays where it was put.
        if (!m_placed || m_dialog->pos() == m_placedAt)
            centre();
    }
    // Returns false so every event still reaches its target.
    return false;
}

// Records the position it sets, so eventFilter can tell whether the user has since moved the
// dialog.
void CentredOverOwner::centre()
{
    m_placedAt =
        MessageBoxGeometry::centredOver(m_owner->frameGeometry(), m_dialog->frameGeometry().size());
    m_placed = true;
    m_dialog->move(m_placedAt);
}

} // namespace rowcrate

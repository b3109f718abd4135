/*
 * Turns a widget's repainting off for a scope and back on with one repaint at the end, unless it
 * was already off.
 */
#include "core/widgets/scoped_updates_suspended.h"

namespace rowcrate
{

ScopedUpdatesSuspended::ScopedUpdatesSuspended(QWidget *widget) : m_widget(widget)
{
    if (!m_widget)
        return;
    // Recorded so that the destructor turns updates back on only if this object turned them off.
    m_wasEnabled = m_widget->updatesEnabled();
    m_widget->setUpdatesEnabled(false);
}

ScopedUpdatesSuspended::~ScopedUpdatesSuspended()
{
    if (!m_widget || !m_wasEnabled)
        return;
    m_widget->setUpdatesEnabled(true);
    m_widget->update();
}

} // namespace rowcrate

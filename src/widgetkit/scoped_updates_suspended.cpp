#include "widgetkit/scoped_updates_suspended.h"

namespace rowcrate
{

ScopedUpdatesSuspended::ScopedUpdatesSuspended(QWidget *widget) : m_widget(widget)
{
    if (!m_widget)
        return;
    // updatesEnabled() is also false when only an ancestor is suspended; what must be restored
    // is the widget's own explicit switch, which Qt keeps in WA_ForceUpdatesDisabled.
    m_wasOffOnItsOwn = m_widget->testAttribute(Qt::WA_ForceUpdatesDisabled);
    m_widget->setUpdatesEnabled(false);
}

ScopedUpdatesSuspended::~ScopedUpdatesSuspended()
{
    if (!m_widget || m_wasOffOnItsOwn)
        return;
    // Under a still-suspended ancestor this only drops our own switch; the widget then paints
    // when the ancestor resumes.
    m_widget->setUpdatesEnabled(true);
    m_widget->update();
}

} // namespace rowcrate

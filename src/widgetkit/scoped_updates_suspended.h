#pragma once

#include <QPointer>
#include <QWidget>

namespace rowcrate
{

/**
 * Suspends repainting of a widget (none: does nothing) for as long as it lives and resumes it
 * however the scope is left. Suspensions nest: the scope restores exactly the widget's own
 * explicit state that it found, so a child suspended inside a suspended parent paints again
 * once the parent resumes, and a widget that was switched off on its own account stays off.
 * A widget deleted meanwhile is left alone.
 */
class ScopedUpdatesSuspended
{
  public:
    explicit ScopedUpdatesSuspended(QWidget *widget);
    ~ScopedUpdatesSuspended();
    ScopedUpdatesSuspended(const ScopedUpdatesSuspended &) = delete;
    ScopedUpdatesSuspended &operator=(const ScopedUpdatesSuspended &) = delete;

  private:
    QPointer<QWidget> m_widget;
    bool m_wasOffOnItsOwn = false;
};

} // namespace rowcrate

#pragma once

#include <QPointer>
#include <QWidget>

namespace rowcrate
{

/**
 * Suspends repainting of a widget (none: does nothing) for as long as it lives and resumes it
 * however the scope is left, with one repaint. A widget whose updates were already off when
 * the scope began stays off, so suspensions nest. A widget deleted meanwhile is left alone.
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
    bool m_wasEnabled = false;
};

} // namespace rowcrate

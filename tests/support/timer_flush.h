#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

namespace rowcrate::test
{

/// Fires a running timer at once, as if its interval had passed; false when it was not running.
inline bool flushTimer(QTimer *timer)
{
    if (!timer || !timer->isActive())
        return false;
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
    return true;
}

} // namespace rowcrate::test

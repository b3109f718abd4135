/*
 * Delivers every event inside the error guard and, when a paint log exists, reports each paint
 * only after it has been delivered.
 */
#include "app/widgets/viewer_application.h"

#include "app/widgets/paint_log.h"

#include <QPointer>

namespace rowcrate
{

ViewerApplication::ViewerApplication(int &argc, char **argv)
    : QApplication(argc, argv), m_paintLog(PaintLog::fromEnvironment())
{
}

ViewerApplication::~ViewerApplication() = default;

bool ViewerApplication::notify(QObject *receiver, QEvent *event)
{
    if (!m_paintLog || event->type() != QEvent::Paint)
        return m_guard.run([&] { return QApplication::notify(receiver, event); });
    // A QPointer is used because handling the paint may delete the receiver; a deleted receiver is
    // not logged.
    const QPointer<QObject> painted(receiver);
    const bool handled = m_guard.run([&] { return QApplication::notify(receiver, event); });
    if (painted)
        m_paintLog->painted(painted);
    return handled;
}

} // namespace rowcrate

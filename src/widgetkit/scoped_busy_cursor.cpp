/*
 * Pushes a wait cursor onto Qt's override-cursor stack on construction and pops it on destruction.
 */
#include "widgetkit/scoped_busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace rowcrate
{

ScopedBusyCursor::ScopedBusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

ScopedBusyCursor::~ScopedBusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace rowcrate

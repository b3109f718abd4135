#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace rowcrate
{

/**
 * Posted to the main window (private event 2996) by a results grid on Ctrl+N: the main window
 * toggles the keyboard focus between the grid and the notes editor of its active query window.
 * Posted rather than sent so the toggle runs after the key event has been handled.
 */
class ToggleNotesFocusEvent : public QEvent
{
  public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(2996);

    ToggleNotesFocusEvent() : QEvent(kType) {}

    /// Posts the event to `mainWindow`, which takes ownership of it through the event queue.
    static void post(QObject *mainWindow)
    {
        QCoreApplication::postEvent(mainWindow, new ToggleNotesFocusEvent);
    }
};

} // namespace rowcrate

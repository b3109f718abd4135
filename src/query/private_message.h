#pragma once

#include <QEvent>

namespace rowcrate {

/// Private messages posted to the main window. Each travels as a plain QEvent
/// of type QEvent::User + its number, posted (never sent) so it runs after the
/// sender's current event has finished.
enum class PrivateMessage : int {
    /// A results grid saw Ctrl+N: toggle the focus between the active query
    /// window's grid and its cell-notes editor.
    ToggleNotesFocus = 2996,
};

inline QEvent::Type privateMessageEventType(PrivateMessage message)
{
    return static_cast<QEvent::Type>(QEvent::User + static_cast<int>(message));
}

} // namespace rowcrate

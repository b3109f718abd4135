#include "widgetkit/work_input_guard.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace rowcrate
{

namespace
{

constexpr int kCloseRetryMs = 50;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

/// Closes `window` once no event loop deeper than `level` runs: a message box still showing
/// the work's outcome must not see its window go.
void closeWhenBackAt(QPointer<QWidget> window, int level)
{
    if (!window)
        return;
    if (QThread::currentThread()->loopLevel() > level) {
        QTimer::singleShot(kCloseRetryMs, window,
                           [window, level] { closeWhenBackAt(window, level); });
        return;
    }
    window->close();
}

} // namespace

WorkInputGuard::WorkInputGuard(QWidget *allowed)
    : m_allowed(allowed), m_loopLevel(QThread::currentThread()->loopLevel())
{
    qApp->installEventFilter(this);
}

WorkInputGuard::~WorkInputGuard()
{
    qApp->removeEventFilter(this);
    for (const QPointer<QWidget> &window : std::as_const(m_closeLater)) {
        if (!window)
            continue;
        const int level = m_loopLevel;
        QTimer::singleShot(0, window, [window, level] { closeWhenBackAt(window, level); });
    }
}

bool WorkInputGuard::isAllowed(QObject *receiver) const
{
    // Actions and shortcuts count as part of the widget that owns them.
    QObject *object = receiver;
    while (object && !object->isWidgetType())
        object = object->parent();
    const auto *widget = static_cast<QWidget *>(object);
    return widget && m_allowed && (widget == m_allowed || m_allowed->isAncestorOf(widget));
}

bool WorkInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    // A window hands its events on to its widgets; they are judged there.
    if (watched->isWindowType() || watched == qApp)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Close) {
        auto *window = qobject_cast<QWidget *>(watched);
        if (!window || !window->isWindow() || isAllowed(window))
            return false;
        event->ignore();
        if (!m_closeLater.contains(window))
            m_closeLater.append(window);
        return true;
    }
    if (!isUserInput(type))
        return false;
    return !isAllowed(watched);
}

} // namespace rowcrate

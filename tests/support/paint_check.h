#pragma once

#include <QStringList>
#include <QWidget>

namespace rowcrate::test
{

/// Where a widget sits below its window: object names (class names for unnamed ones) joined
/// by "/".
inline QString widgetPath(const QWidget *widget)
{
    QStringList parts;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        parts.prepend(name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name);
        if (w->isWindow())
            break;
    }
    return parts.join(QLatin1Char('/'));
}

/**
 * The widgets under `root` (itself included) that are on screen but never paint: visible with
 * updates disabled. Such a widget shows whatever was under it before, on a real display a
 * blank or black area, while offscreen grabs and every state check still look right. Only the
 * top of each such subtree is listed (its children cannot paint either).
 */
inline QStringList widgetsThatCannotPaint(const QWidget *root)
{
    QStringList found;
    QList<const QWidget *> widgets{root};
    for (const QWidget *child : root->findChildren<QWidget *>())
        widgets.append(child);
    for (const QWidget *w : widgets) {
        const QWidget *parent = w->isWindow() ? nullptr : w->parentWidget();
        if (w->isVisible() && !w->updatesEnabled() && (!parent || parent->updatesEnabled()))
            found.append(widgetPath(w));
    }
    return found;
}

} // namespace rowcrate::test

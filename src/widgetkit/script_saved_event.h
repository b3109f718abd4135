#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>

namespace rowcrate
{

/**
 * Posted to the main window (private event 2997) by a query window after "Save SQL script as..."
 * wrote a file: the main window moves the file name to the front of the recent scripts. The name
 * travels in the event, so no shared variable is needed. Posted so the list changes after the
 * save command has returned.
 */
class ScriptSavedEvent : public QEvent
{
  public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(2997);

    explicit ScriptSavedEvent(const QString &fileName) : QEvent(kType), m_fileName(fileName) {}

    const QString &fileName() const { return m_fileName; }

    /// Posts the event to `mainWindow`, which takes ownership of it through the event queue.
    static void post(QObject *mainWindow, const QString &fileName)
    {
        QCoreApplication::postEvent(mainWindow, new ScriptSavedEvent(fileName));
    }

  private:
    QString m_fileName;
};

} // namespace rowcrate

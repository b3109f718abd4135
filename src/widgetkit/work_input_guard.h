#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace rowcrate
{

/**
 * Keeps the user's hands off the program while work runs on the user-interface thread and
 * lets events run (progress, repaints): from the moment it is made, no key, click, shortcut,
 * wheel, drag or drop reaches any window but the one allowed (the progress dialog with its
 * Cancel), and a window asked to close (the title bar's button, the desktop) stays open. Such a
 * close is asked again once the guard is gone and the event loop is back at the level it was
 * made on, so nothing is freed under the work or under the code that reports its outcome.
 */
class WorkInputGuard : public QObject
{
  public:
    /// Guards from now on; events to `allowed` and its children pass.
    explicit WorkInputGuard(QWidget *allowed = nullptr);
    ~WorkInputGuard() override;

    void setAllowed(QWidget *allowed) { m_allowed = allowed; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    bool isAllowed(QObject *receiver) const;

    QPointer<QWidget> m_allowed;
    QList<QPointer<QWidget>> m_closeLater;
    int m_loopLevel = 0;
};

} // namespace rowcrate

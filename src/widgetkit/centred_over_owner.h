#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace rowcrate
{

/**
 * Keeps a dialog centred over its owner window (halves rounded toward zero) from the moment it
 * is shown, for as long as this object lives. The owner may still be changing its size when the
 * dialog appears (a first run's maximised main window is resized by the window manager after
 * the start-up prompt is already up), so the dialog follows the owner's moves and resizes until
 * the user moves the dialog away.
 */
class CentredOverOwner : public QObject
{
  public:
    CentredOverOwner(QWidget *dialog, QWidget *owner);
    ~CentredOverOwner() override;
    CentredOverOwner(const CentredOverOwner &) = delete;
    CentredOverOwner &operator=(const CentredOverOwner &) = delete;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void centre();

    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_owner;
    QPoint m_placedAt;
    bool m_placed = false;
};

} // namespace rowcrate

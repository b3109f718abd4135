#pragma once

#include "app/unexpected_error_guard.h"

#include <QApplication>

#include <memory>

namespace rowcrate
{

class PaintLog;

/**
 * The application object. Every event is delivered inside the program's UnexpectedErrorGuard:
 * an exception escaping an event handler is caught where Qt delivers the event (the one place
 * Qt allows it), its message is reported through the message box and the program goes on.
 * With ROWCRATE_PAINT_LOG set, paints are recorded for the screen benchmark (PaintLog).
 */
class ViewerApplication : public QApplication
{
    Q_OBJECT

  public:
    ViewerApplication(int &argc, char **argv);
    ~ViewerApplication() override;

    void setErrorReporter(UnexpectedErrorGuard::Reporter reporter)
    {
        m_guard.setReporter(std::move(reporter));
    }
    bool notify(QObject *receiver, QEvent *event) override;

  private:
    UnexpectedErrorGuard m_guard;
    std::unique_ptr<PaintLog> m_paintLog;
};

} // namespace rowcrate

#pragma once

#include <QString>

class QWidget;

namespace rowcrate
{

/**
 * Shows how a long operation on the user-interface thread advances and lets the user cancel
 * it. advance() also lets pending events run, so the window repaints and Cancel can be
 * clicked. Tests replace it with a recorder that cancels on demand.
 */
class ProgressDisplay
{
  public:
    virtual ~ProgressDisplay() = default;

    virtual void begin(QWidget *owner, const QString &label, qint64 total) = 0;
    /// False once the user asked to cancel.
    virtual bool advance(qint64 done, qint64 total) = 0;
    virtual void end() = 0;
};

} // namespace rowcrate

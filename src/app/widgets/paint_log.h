#pragma once

#include <QFile>

#include <memory>

class QObject;
class QWidget;

namespace rowcrate
{

/**
 * An opt-in record of what the viewer painted, for the screen benchmark (bench/screen_bench.sh):
 * with ROWCRATE_PAINT_LOG naming a file, one line is appended after each paint of a widget the
 * benchmark looks for, stamped with CLOCK_MONOTONIC in milliseconds, with the widget's class,
 * rect on the screen ("rect=x,y,w,h"), window, name and what it showed: a grid its row count,
 * first visible row, its cell texts, column header positions and sort mark; an edit or label
 * its text; a progress bar its value; a page view its page.
 *
 * Without the variable nothing is created and painting is untouched.
 */
class PaintLog
{
  public:
    /// The log named by ROWCRATE_PAINT_LOG, or null when it is unset or cannot be opened.
    static std::unique_ptr<PaintLog> fromEnvironment();

    /// Called after a paint event was delivered to `receiver`.
    void painted(QObject *receiver);

  private:
    explicit PaintLog(const QString &path);
    QString describe(QWidget *widget) const;

    QFile m_file;
};

} // namespace rowcrate

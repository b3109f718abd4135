#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace rowcrate
{

/**
 * One line of a wizard's progress log: the moment in the locale's short date and long time
 * format, ": ", then the message. The long time format loses its time-zone part: the zone says
 * nothing in a log read on the machine that wrote it and makes every line longer.
 */
class LogLine
{
  public:
    static QString format(const QDateTime &moment, const QString &message,
                          const QLocale &locale = QLocale());
    /// The locale's long time format without its time-zone part.
    static QString timeFormat(const QLocale &locale);
};

} // namespace rowcrate

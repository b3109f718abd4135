/*
 * Formats a log line as the locale's short date, its long time format without the time zone, then
 * ": " and the message.
 */
#include "core/log_line.h"

namespace rowcrate
{

QString LogLine::timeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Drop the zone ("t", "tt", ...) outside quoted literals, with the space that leads to it.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (quoted || c != u't') {
            out += c;
            continue;
        }
        // A run of "t" letters is one zone field, and the spaces already written before it are
        // removed, so "h:mm:ss t" becomes "h:mm:ss".
        while (i + 1 < format.size() && format[i + 1] == u't')
            ++i;
        while (out.endsWith(u' '))
            out.chop(1);
    }
    // Trimming removes any spaces left at either end once the zone is gone.
    return out.trimmed();
}

QString LogLine::format(const QDateTime &moment, const QString &message, const QLocale &locale)
{
    return locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(moment.time(), timeFormat(locale)) + QStringLiteral(": ") + message;
}

} // namespace rowcrate

#pragma once

#include <QChar>
#include <QString>

namespace rowcrate
{

/// How the HTML, text and XML writers turn values into text. The settings are
/// fixed per format; no user or regional setting changes them.
struct WriterSettings {
    enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    bool fourDigitYear = true;
    bool leadingZerosInDates = false;
    DateOrder dateOrder = DateOrder::MonthDayYear;
    /// Pattern for date-time values; empty: date, a space, then the time.
    /// Letters y m d h n s z are fields, '/' and ':' the separators above,
    /// text in single quotes and every other character are copied.
    QString customDateTimeFormat;
    QChar thousandSeparator = QLatin1Char(',');
    QChar decimalSeparator = QLatin1Char('.');
    QString currencyString = QStringLiteral("$");
    QString trueText = QStringLiteral("True");
    QString falseText = QStringLiteral("False");

    static WriterSettings forHtml() { return {}; }
    static WriterSettings forText() { return {}; }
    static WriterSettings forXml()
    {
        WriterSettings s;
        s.leadingZerosInDates = true;
        s.dateOrder = DateOrder::YearMonthDay;
        s.customDateTimeFormat = QStringLiteral("yyyymmddThh:nn:ss:zzz");
        return s;
    }
};

} // namespace rowcrate

#pragma once

#include "output/writer_settings.h"

#include <QString>

#include <vector>

namespace rowcrate
{

class MemoryTable;

/// Turns memory-table cells into the text the HTML, text and XML writers put
/// into files, following one WriterSettings. Built once per export; appending
/// makes no temporary strings for numbers and dates.
///
/// NULL gives nothing; binary values give "(N bytes)" (picture cells of the
/// HTML page are the HTML writer's own business).
class ValueFormatter
{
  public:
    explicit ValueFormatter(WriterSettings settings);

    void append(QString &out, const MemoryTable &table, qsizetype row, int col) const;
    QString text(const MemoryTable &table, qsizetype row, int col) const;

    /// Formats milliseconds since 1970-01-01T00:00 (wall clock) as a date, a
    /// time of day, or a date-time.
    void appendDate(QString &out, qint64 msecs) const;
    void appendTime(QString &out, qint64 msecs) const;
    void appendDateTime(QString &out, qint64 msecs) const;
    void appendFloat(QString &out, double value) const;
    void appendCurrency(QString &out, double value) const;

    /// One compiled element of the date-time pattern.
    struct Token {
        enum class Kind { Literal, Year, Month, Day, Hour, Minute, Second, Msec };
        Kind kind = Kind::Literal;
        int digits = 1; ///< minimum digits (zero padded); Year: 2 or 4
        QString literal;
    };

  private:
    WriterSettings m_settings;
    std::vector<Token> m_pattern; ///< compiled customDateTimeFormat, empty if none
};

} // namespace rowcrate

#pragma once

#include "core/field_type.h"

#include <QByteArrayView>

#include <optional>

namespace rowcrate
{

/// The text form of date-time values in table files: "yyyy-MM-dd" for Date
/// values at midnight, "HH:mm:ss.zzz" for Time values on 1970-01-01, else
/// "yyyy-MM-dd HH:mm:ss.zzz". Values are wall-clock milliseconds since
/// 1970-01-01T00:00 (proleptic Gregorian, no zone); texts of one column sort
/// in time order. Only years 1 to 9999 have a text form.
class DateTimeText
{
  public:
    static constexpr int kMaxLength = 23;

    /// Writes the text of msecs for a column of that type into out (at least
    /// kMaxLength bytes, no terminator) and returns its length, or 0 when the
    /// year is outside 1..9999.
    static int format(FieldType type, qint64 msecs, char *out);
    /// Reads any of the three forms ("T" may stand for the space, seconds and
    /// milliseconds may be left out); nullopt when the text is none of them or
    /// names an impossible date or time.
    static std::optional<qint64> parse(QByteArrayView text);
};

} // namespace rowcrate

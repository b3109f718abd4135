#pragma once

#include <QtGlobal>

namespace rowcrate
{

/// The calendar fields of a memory-table date-time value (milliseconds since
/// 1970-01-01T00:00, wall clock, no zone). Pure arithmetic, so writers can
/// format millions of values without going through QDateTime. Exact for every 64-bit value
/// (the years of the 64-bit ends fit an int).
struct WallClock {
    int year = 1970;
    int month = 1; ///< 1..12
    int day = 1;   ///< 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;

    static WallClock fromMsecs(qint64 msecs);
};

} // namespace rowcrate

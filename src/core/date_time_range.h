#pragma once

#include <QtGlobal>

namespace rowcrate
{

/// The date-time values a memory table holds: the years -9999 to 9999 of the proleptic
/// Gregorian calendar, wall clock, in milliseconds since 1970-01-01T00:00. Every writer and
/// view formats these exactly (four year digits and a sign at most); table files from outside
/// may hold any 64-bit number in a date column, and a number beyond this range is no date.
struct DateTimeRange {
    /// -9999-01-01T00:00:00.000 (astronomical years, as WallClock counts: year 0 is 1 BC)
    static constexpr qint64 kFirstMsecs = -377'705'116'800'000;
    /// 9999-12-31T23:59:59.999
    static constexpr qint64 kLastMsecs = 253'402'300'799'999;

    static constexpr bool contains(qint64 msecs)
    {
        return msecs >= kFirstMsecs && msecs <= kLastMsecs;
    }
};

} // namespace rowcrate

#include "output/wall_clock.h"

namespace rowcrate
{

namespace
{

constexpr qint64 kMsecsPerDay = 86400000;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

WallClock WallClock::fromMsecs(qint64 msecs)
{
    // Day and time of day from the remainder: days * kMsecsPerDay would overflow within a day
    // of the smallest 64-bit value.
    qint64 days = msecs / kMsecsPerDay;
    qint64 rest = msecs % kMsecsPerDay;
    if (rest < 0) {
        rest += kMsecsPerDay;
        --days;
    }

    // Proleptic Gregorian civil date from a day count (eras of 400 years).
    const qint64 z = days + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 d = doy - (153 * mp + 2) / 5 + 1;
    const qint64 m = mp < 10 ? mp + 3 : mp - 9;

    WallClock w;
    w.year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    w.month = static_cast<int>(m);
    w.day = static_cast<int>(d);
    w.hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    w.minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    w.second = static_cast<int>(rest / 1000);
    w.msec = static_cast<int>(rest % 1000);
    return w;
}

} // namespace rowcrate

/*
 * Checks WallClock::fromMsecs against QDateTime on random instants, and checks the strings
 * ValueFormatter appends under the plain-text and XML writer settings. The second test builds each
 * output through a small helper that hands the formatter an empty string. It then compares a table
 * of produced and wanted strings.
 */
#include "output/value_formatter.h"
#include "output/wall_clock.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace rowcrate;

TEST(WallClock, AgreesWithQDateTimeAcrossCenturies)
{
    // The fixed seed makes every run draw the same instants, and each assertion prints the failing
    // millisecond value.
    QRandomGenerator rng(7);
    const qint64 span = qint64(400) * 366 * 86400000; // about 1770..2170
    for (int i = 0; i < 20000; ++i) {
        // bounded(double) returns a value in [0, 2*span), so subtracting span spreads instants
        // evenly before and after the epoch. Negative values check the conversion of times before
        // 1970.
        const qint64 ms = static_cast<qint64>(rng.bounded(2.0 * span) - span);
        const QDateTime expected = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        const WallClock w = WallClock::fromMsecs(ms);
        ASSERT_EQ(QDate(w.year, w.month, w.day), expected.date()) << ms;
        ASSERT_EQ(QTime(w.hour, w.minute, w.second, w.msec), expected.time()) << ms;
    }
}

TEST(ValueFormatter, FollowsTheWriterSettings)
{
    // A leap day whose month, hour, minute, second and millisecond are all below ten shows which
    // formats pad each field and which do not.
    const qint64 leapDay =
        QDateTime(QDate(2012, 2, 29), QTime(7, 4, 3, 9), Qt::UTC).toMSecsSinceEpoch();
    const ValueFormatter plain(WriterSettings::forText());
    const ValueFormatter xml(WriterSettings::forXml());
    auto run = [](const ValueFormatter &f, auto fn) {
        QString s;
        fn(f, s);
        return s;
    };
    struct Case {
        QString got;
        const char16_t *want;
    };
    // In the currency cases, extra decimals are kept (.891, .999) and shorter ones are padded to
    // two. Negative zero prints without a sign, and 1e20 is written out in full. appendFloat
    // instead gives 1E+20 and the shortest digits that round-trip, as in 0.30000000000000004.
    const Case cases[] = {
        {run(plain, [&](auto &f, auto &s) { f.appendDate(s, leapDay); }), u"2/29/2012"},
        {run(plain, [&](auto &f, auto &s) { f.appendDateTime(s, leapDay); }),
         u"2/29/2012 07:04:03.009"},
        {run(xml, [&](auto &f, auto &s) { f.appendDate(s, leapDay); }), u"2012/02/29"},
        {run(xml, [&](auto &f, auto &s) { f.appendDateTime(s, leapDay); }),
         u"20120229T07:04:03:009"},
        {run(plain, [&](auto &f, auto &s) { f.appendTime(s, leapDay); }), u"07:04:03.009"},
        {run(plain, [](auto &f, auto &s) { f.appendCurrency(s, 1234567.891); }), u"$1,234,567.891"},
        {run(plain, [](auto &f, auto &s) { f.appendCurrency(s, -12.5); }), u"-$12.50"},
        {run(plain, [](auto &f, auto &s) { f.appendCurrency(s, 999.999); }), u"$999.999"},
        {run(plain, [](auto &f, auto &s) { f.appendCurrency(s, 1234.5); }), u"$1,234.50"},
        {run(plain, [](auto &f, auto &s) { f.appendCurrency(s, -0.0); }), u"$0.00"},
        {run(plain, [](auto &f, auto &s) { f.appendCurrency(s, 1e20); }),
         u"$100,000,000,000,000,000,000.00"},
        {run(plain, [](auto &f, auto &s) { f.appendFloat(s, 0.1 + 0.2); }), u"0.30000000000000004"},
        {run(plain, [](auto &f, auto &s) { f.appendFloat(s, 0.1); }), u"0.1"},
        {run(plain, [](auto &f, auto &s) { f.appendFloat(s, 1e20); }), u"1E+20"},
        {run(plain, [](auto &f, auto &s) { f.appendFloat(s, -1234.5); }), u"-1234.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, QString::fromUtf16(c.want));
}

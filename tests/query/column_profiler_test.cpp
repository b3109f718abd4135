/*
 * Tests ColumnProfiler, which walks the shown rows of one MemoryTable field and fills a
 * ColumnProfile. The profile holds row and NULL counts, distinct values, extremes, mean, most
 * frequent values, a histogram and text or byte lengths. Each value type has its own rules, such
 * as how zeros, NaN, dates and blobs are handled. A progress callback can cancel a run. Integer
 * and text results are checked against sqlite3's own aggregates on random data. ProfileJob runs
 * the profiler over several fields away from the caller, reports each finished column back on the
 * caller's thread, and reports nothing after stop.
 */
#include "core/memory_table.h"
#include "query/column_profiler.h"
#include "query/profile_job.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rowcrate;

namespace
{

// The expected texts and the order of text values depend on the locale the profiler is given, so
// every test that checks them uses this fixed English one.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// String fields need a size, so they get 40; other types are created with 0.
MemoryTable oneColumn(FieldType type)
{
    MemoryTable t;
    t.setFields({FieldDef::of("c", type, type == FieldType::String ? 40 : 0)});
    return t;
}

// shownRows gives the rows the table's filter lets through, which is every row when no filter is
// set.
ColumnProfile profileAll(const MemoryTable &t, int field = 0)
{
    return ColumnProfiler(kEnglish).profile(t, field, ColumnProfiler::shownRows(t));
}

// Turns the profile's most frequent values into plain pairs, so that a whole ordered list can be
// compared in one assertion.
std::vector<std::pair<QString, qint64>> top(const ColumnProfile &p)
{
    std::vector<std::pair<QString, qint64>> out;
    for (const ValueFrequency &v : p.topValues)
        out.emplace_back(v.text, v.count);
    return out;
}

qint64 sum(const std::vector<qint64> &v)
{
    qint64 s = 0;
    for (qint64 x : v)
        s += x;
    return s;
}

TEST(ColumnProfiler, IntegersCountNullsDistinctExtremesMeanAndFrequentValues)
{
    MemoryTable t = oneColumn(FieldType::Integer);
    // 5 x3, 2 x3, 9 x1, -4 x1, two NULLs: 5 and 2 tie, the smaller value comes first.
    for (const int v : {5, 2, 9, 5, -4, 2, 5, 2}) {
        const qsizetype r = t.appendRow();
        t.setInt(r, 0, v);
    }
    // These two rows get no value and so count as NULLs.
    t.appendRow();
    t.appendRow();
    const ColumnProfile p = profileAll(t);
    EXPECT_EQ(p.rows, 10);
    EXPECT_EQ(p.nulls, 2);
    // nullShare is a percentage: 2 NULLs of 10 rows gives 20.
    EXPECT_DOUBLE_EQ(p.nullShare(), 20.0);
    EXPECT_EQ(p.distinct, 4);
    EXPECT_EQ(p.minimum, "-4");
    EXPECT_EQ(p.maximum, "9");
    ASSERT_TRUE(p.hasMean);
    // The mean covers only the 8 non-NULL values: 5+2+9+5-4+2+5+2 = 26.
    EXPECT_DOUBLE_EQ(p.mean, 26.0 / 8.0);
    EXPECT_FALSE(p.hasLengths);
    using V = std::vector<std::pair<QString, qint64>>;
    // The list is sorted by count, highest first, and ties are sorted by value, so 2 comes before
    // 5 and -4 before 9.
    EXPECT_EQ(top(p), (V{{"2", 3}, {"5", 3}, {"-4", 1}, {"9", 1}}));
    // -4..9 spans 14 integers: one bin each.
    ASSERT_EQ(p.histogram.counts.size(), 14u);
    EXPECT_EQ(p.histogram.labels.front(), "-4");
    EXPECT_EQ(p.histogram.labels.back(), "9");
    // The bin index is value minus minimum: 2 - (-4) = 6 holds the three 2s.
    EXPECT_EQ(p.histogram.counts[size_t(2 - -4)], 3);
    EXPECT_EQ(sum(p.histogram.counts), 8);
}

TEST(ColumnProfiler, WideRangesGetTwentyBinsAndHugeIntegersKeepTheirMean)
{
    MemoryTable t = oneColumn(FieldType::LargeInt);
    const qint64 big = std::numeric_limits<qint64>::max();
    // Adding big and big-1 already overflows qint64, yet the exact sum is big-1, so the mean is
    // about big/4.
    for (const qint64 v : {big, big - 1, -big, qint64(0)})
        t.setInt(t.appendRow(), 0, v);
    const ColumnProfile p = profileAll(t);
    EXPECT_EQ(p.maximum, QString::number(big));
    EXPECT_EQ(p.minimum, QString::number(-big));
    // The sum overflows 64 bits; the mean must not.
    EXPECT_NEAR(p.mean, double(big) / 4.0, 1e4);
    // Far more than kHistogramBins distinct integers fit in the range, so the histogram is capped
    // at that many bins.
    ASSERT_EQ(p.histogram.counts.size(), size_t(ColumnProfiler::kHistogramBins));
    // -big lands alone in the first bin, big and big-1 share the last, and 0 falls somewhere in
    // between.
    EXPECT_EQ(p.histogram.counts.front(), 1);
    EXPECT_EQ(p.histogram.counts.back(), 2);
    EXPECT_EQ(sum(p.histogram.counts), 4);
}

TEST(ColumnProfiler, FloatsTreatZerosAsOneValueAndLeaveNanOutOfExtremesAndMean)
{
    MemoryTable t = oneColumn(FieldType::Float);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double v : {-0.0, 0.0, 1.5, nan, nan, -2.25})
        t.setFloat(t.appendRow(), 0, v);
    const ColumnProfile p = profileAll(t);
    // -0.0 and 0.0 count as one value, and both NaNs count as one more.
    EXPECT_EQ(p.distinct, 4); // 0, 1.5, NaN, -2.25
    EXPECT_EQ(p.minimum, "-2.25");
    EXPECT_EQ(p.maximum, "1.5");
    // The NaNs are left out, so the mean divides by the 4 other values: (-0 + 0 + 1.5 - 2.25) / 4.
    EXPECT_DOUBLE_EQ(p.mean, (1.5 - 2.25) / 4.0);
    ASSERT_GE(p.topValues.size(), 2u);
    EXPECT_EQ(p.topValues[0].count, 2); // the zeros: -0 is the first shown
    EXPECT_EQ(p.topValues[0].text, "-0");
    EXPECT_EQ(p.topValues[1].text, "nan");
    EXPECT_EQ(sum(p.histogram.counts), 4); // NaN has no bin
}

TEST(ColumnProfiler, TextsFollowTheGridsOrderAndCountCharacters)
{
    MemoryTable t = oneColumn(FieldType::String);
    // Two characters outside the basic plane take four UTF-16 code units, so shortestLength 2
    // shows that lengths count characters, not code units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"); // 2 characters
    for (const QString &v :
         {QStringLiteral("Farid"), QStringLiteral("\u00c9milie"), QStringLiteral("Emil"),
          QStringLiteral("emil"), emoji, QStringLiteral("Farid"), QStringLiteral("Emil")})
        t.setText(t.appendRow(), 0, v);
    t.appendRow();
    const ColumnProfile p = profileAll(t);
    EXPECT_EQ(p.nulls, 1);
    // Distinct values are case sensitive: "Emil" and "emil" are two of the five.
    EXPECT_EQ(p.distinct, 5);
    // Letters first, then accents and case: the emoji sorts after the letters.
    EXPECT_EQ(p.minimum, "emil");
    EXPECT_EQ(p.maximum, emoji);
    EXPECT_FALSE(p.hasMean);
    // Text columns get no mean and no histogram, only length extremes.
    EXPECT_TRUE(p.histogram.isEmpty());
    ASSERT_TRUE(p.hasLengths);
    EXPECT_EQ(p.shortest, emoji);
    EXPECT_EQ(p.shortestLength, 2);
    EXPECT_EQ(p.longest, QStringLiteral("\u00c9milie"));
    EXPECT_EQ(p.longestLength, 6);
    using V = std::vector<std::pair<QString, qint64>>;
    EXPECT_EQ(top(p), (V{{"Emil", 2},
                         {"Farid", 2},
                         {"emil", 1},
                         {QStringLiteral("\u00c9milie"), 1},
                         {emoji, 1}}));
}

TEST(ColumnProfiler, DatesGetOneBinPerDayAndBinaryColumnsTheirSizes)
{
    MemoryTable t;
    t.setFields({FieldDef::of("d", FieldType::Date), FieldDef::of("b", FieldType::Blob)});
    const QDate first(2024, 2, 27);
    // Offsets 0, 0, 3, 1 give Feb 27 twice, Mar 1 and Feb 28, while the blobs are 1, 1, 4 and 2
    // bytes long.
    for (const int day : {0, 0, 3, 1}) {
        const qsizetype r = t.appendRow();
        t.setDateTime(r, 0, QDateTime(first.addDays(day), QTime(0, 0), Qt::UTC));
        t.setBytes(r, 1, QByteArray(day + 1, char(0xAB)));
    }
    const ColumnProfile d = profileAll(t, 0);
    EXPECT_EQ(d.minimum, "2024-02-27");
    EXPECT_EQ(d.maximum, "2024-03-01"); // across the leap day
    EXPECT_FALSE(d.hasMean);
    // Each day from the minimum to the maximum gets one bin, so the leap day Feb 29 appears with
    // count 0.
    EXPECT_EQ(d.histogram.counts, (std::vector<qint64>{2, 1, 0, 1}));
    EXPECT_EQ(d.histogram.labels[2], "2024-02-29");
    EXPECT_EQ(d.histogram.labels.back(), "2024-03-01");
    EXPECT_TRUE(d.histogram.upperLabel.isEmpty()) << "a day a bin: the last is the largest";

    const ColumnProfile b = profileAll(t, 1);
    EXPECT_FALSE(b.hasRange);
    // Both one-byte blobs are identical, so the sizes 1, 1, 4 and 2 give 3 distinct values.
    EXPECT_EQ(b.distinct, 3);
    EXPECT_EQ(b.shortestLength, 1);
    EXPECT_EQ(b.longestLength, 4);
    // A blob is shown as the hex of its leading byte together with its size in bytes.
    EXPECT_EQ(b.topValues.front().text, "ab (1 bytes)");
    EXPECT_EQ(b.topValues.front().count, 2);
}

TEST(ColumnProfiler, FollowsTheRowsTheFilterShows)
{
    MemoryTable t = oneColumn(FieldType::Integer);
    for (int v = 0; v < 10; ++v)
        t.setInt(t.appendRow(), 0, v);
    std::vector<bool> shown(10, false);
    shown[3] = shown[7] = shown[8] = true;
    t.setRowFilter(shown);
    // Only rows 3, 7 and 8 pass the filter, so the mean is (3+7+8)/3 = 6.
    const ColumnProfile p = profileAll(t);
    EXPECT_EQ(p.rows, 3);
    EXPECT_EQ(p.minimum, "3");
    EXPECT_EQ(p.maximum, "8");
    EXPECT_DOUBLE_EQ(p.mean, 6.0);
}

TEST(ColumnProfiler, AStopLeavesTheProfileMarkedCanceled)
{
    MemoryTable t = oneColumn(FieldType::Integer);
    for (int v = 0; v < 200000; ++v)
        t.setInt(t.appendRow(), 0, v);
    qint64 calls = 0;
    // The callback returns true on its first call and false on its second. There are enough rows
    // for the profiler to report progress more than once.
    const ColumnProfile p = ColumnProfiler().profile(t, 0, ColumnProfiler::shownRows(t),
                                                     [&](qint64, qint64) { return ++calls < 2; });
    EXPECT_TRUE(p.canceled);
    // Exactly two calls show that the profiler stops asking as soon as the callback returns false.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(profileAll(t).canceled);
}

/// sqlite3's own count(DISTINCT c), min(c), max(c), count(c) over the same values.
struct SqlFigures {
    // count holds sqlite3's count(c), which skips NULLs, so it matches rows minus nulls.
    qint64 distinct = 0, count = 0;
    QString min, max;
};

// Copies one column into an in-memory sqlite3 table with the matching column type and returns
// sqlite3's aggregates over it.
SqlFigures sqliteFigures(const MemoryTable &t, bool text)
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, text ? "CREATE TABLE t(c TEXT)" : "CREATE TABLE t(c INTEGER)", nullptr,
                 nullptr, nullptr);
    // The inserts run inside one transaction, so the 50000 rows are committed together instead of
    // one by one.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?)", -1, &insert, nullptr);
    for (qsizetype r = 0; r < t.rowCount(); ++r) {
        if (t.isNull(r, 0))
            sqlite3_bind_null(insert, 1);
        else if (text)
            sqlite3_bind_text16(insert, 1, t.textValue(r, 0).utf16(),
                                int(t.textValue(r, 0).size() * 2), SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(insert, 1, t.intValue(r, 0));
        sqlite3_step(insert);
        // Resetting lets the same prepared insert be bound and stepped again for the next row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt *q = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(DISTINCT c), min(c), max(c), count(c) FROM t", -1, &q,
                       nullptr);
    sqlite3_step(q);
    SqlFigures f;
    f.distinct = sqlite3_column_int64(q, 0);
    f.min = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 1)));
    f.max = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 2)));
    f.count = sqlite3_column_int64(q, 3);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return f;
}

TEST(ColumnProfiler, AgreesWithSqliteOnRandomColumns)
{
    // A fixed seed makes the random columns the same on every run.
    QRandomGenerator random(25);
    MemoryTable ints = oneColumn(FieldType::LargeInt);
    MemoryTable texts = oneColumn(FieldType::String);
    for (int i = 0; i < 50000; ++i) {
        const qsizetype a = ints.appendRow();
        const qsizetype b = texts.appendRow();
        // About one row in twenty stays NULL in both tables, so the NULL counts are also compared.
        if (random.bounded(20) == 0)
            continue; // NULL
        // The values fall in -10000..9999, so there are many repeats for the distinct count.
        ints.setInt(a, 0, qint64(random.generate64() % 20000) - 10000);
        texts.setText(b, 0, QStringLiteral("v%1").arg(random.bounded(30000)));
    }
    const SqlFigures fi = sqliteFigures(ints, false);
    const ColumnProfile pi = profileAll(ints);
    EXPECT_EQ(pi.distinct, fi.distinct);
    EXPECT_EQ(pi.rows - pi.nulls, fi.count);
    EXPECT_EQ(pi.minimum, fi.min);
    EXPECT_EQ(pi.maximum, fi.max);
    // Every non-NULL integer lands in exactly one histogram bin.
    EXPECT_EQ(sum(pi.histogram.counts), fi.count);

    // sqlite3 orders texts by code units; only the counts compare.
    const SqlFigures ft = sqliteFigures(texts, true);
    const ColumnProfile pt = profileAll(texts);
    EXPECT_EQ(pt.distinct, ft.distinct);
    EXPECT_EQ(pt.rows - pt.nulls, ft.count);
}


TEST(ProfileJob, ReportsEveryColumnOnTheCallersThreadAndNothingAfterAStop)
{
    MemoryTable t;
    t.setFields({FieldDef::of("a", FieldType::Integer), FieldDef::of("b", FieldType::String, 8),
                 FieldDef::of("c", FieldType::Float)});
    // Enough rows that the job runs long enough to report progress and to still be busy when stop
    // is called below.
    for (int i = 0; i < 300000; ++i) {
        const qsizetype r = t.appendRow();
        t.setInt(r, 0, i % 1000);
        t.setText(r, 1, QString::number(i % 77));
        t.setFloat(r, 2, i * 0.5);
    }
    ProfileJob job;
    std::vector<ColumnProfile> got;
    // The handler itself checks that each columnProfiled signal arrives on the application's main
    // thread.
    QObject::connect(&job, &ProfileJob::columnProfiled, [&](const ColumnProfile &p) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        got.push_back(p);
    });
    QSignalSpy finished(&job, &ProfileJob::finished);
    QSignalSpy progressed(&job, &ProfileJob::progressed);
    // Fields are requested as 2, 0, 1, and results come back in that order.
    job.start(t, {2, 0, 1}, ColumnProfiler::shownRows(t));
    // wait keeps the event loop running, so the queued signals from the job are delivered while
    // the test waits.
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].field, 2);
    // got[1] is field 0, which holds i % 1000, so it has 1000 distinct values. got[2] is field 1,
    // which holds i % 77, so it has 77.
    EXPECT_EQ(got[1].distinct, 1000);
    EXPECT_EQ(got[2].distinct, 77);
    EXPECT_FALSE(progressed.isEmpty());
    EXPECT_FALSE(job.isRunning());

    got.clear();
    job.start(t, {0, 1, 2}, ColumnProfiler::shownRows(t));
    job.stop();
    EXPECT_FALSE(job.isRunning());
    // Handling pending events and waiting a little gives any stray queued signal from the stopped
    // run time to arrive before the checks.
    QCoreApplication::processEvents();
    QTest::qWait(50);
    EXPECT_TRUE(got.empty());
    // finished is still at 1 from the first run, so a stopped run emits no finished signal.
    EXPECT_EQ(finished.size(), 1);
}

} // namespace

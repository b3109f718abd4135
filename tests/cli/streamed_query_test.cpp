/*
 * Checks StreamedQuery, which writes a query's rows into a table file as they are read. It is
 * compared with the path that first loads the whole result into a MemoryTable and hands it to
 * TableStore. A SQLite source built from kSource drives both paths. Each result is read back
 * through a TableStore into a Written, and the field definitions, every cell and the layout ini
 * from ColumnWidthFitter must match. A second test covers a result refused by a callback and a
 * query whose function fails part way; each must report its reason and leave no table file.
 */
#include "cli/source_database.h"
#include "cli/streamed_query.h"
#include "packages/table_store.h"
#include "query/column_width_fitter.h"
#include "support/cli_harness.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

// Every kind of column the typing rules tell apart, values that decide the type only late
// (a real after integers, a date-time after dates, a text after numbers), texts that cannot be
// stored as they come (a byte-order mark, broken UTF-8), and enough rows that the width
// candidates compete.
const char *const kSource = R"(
CREATE TABLE t (i INTEGER, late_real BIGINT, txt TEXT, d DATE, dt DATETIME, tm TIME,
                flag BOOLEAN, blob BLOB, memo CLOB, flagish BOOLEAN);
WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 300)
INSERT INTO t
SELECT CASE WHEN k % 7 = 0 THEN NULL ELSE k * 37 - 4000 END,
       CASE WHEN k = 250 THEN 2.5 ELSE k END,
       CASE k % 9 WHEN 0 THEN NULL WHEN 1 THEN 'défg ' || k WHEN 2 THEN k * 11 WHEN 3 THEN k / 7.0
                  WHEN 4 THEN char(65279) || 'marked' WHEN 5 THEN CAST(x'c328' AS TEXT)
                  WHEN 6 THEN '' WHEN 7 THEN 'wide 🎉 ' || k ELSE 'Ww' || hex(k) END,
       CASE WHEN k = 299 THEN '2024-02-01 10:00' ELSE date('2024-01-01', '+' || k || ' days') END,
       datetime(1700000000 + k * 3607, 'unixepoch'),
       time(k * 97, 'unixepoch'),
       k % 2,
       CASE k % 3 WHEN 0 THEN x'00ff' || randomblob(k % 5) WHEN 1 THEN 'text' ELSE k END,
       CASE WHEN k = 5 THEN substr(hex(zeroblob(2100)), 1, 4100) ELSE 'm' || k END,
       CASE WHEN k = 200 THEN 2 ELSE 1 END
FROM n;
)";

// One table as read back: its field definitions, its cells, and the layout ini text kept beside
// them for comparison.
struct Written {
    std::vector<FieldDef> fields;
    MemoryTable table;
    QByteArray layout;
};

/// The table as a store reads it back.
Written readBack(TableStore &store, QByteArray layout)
{
    Written w;
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(store.openTable(QStringLiteral("ds1"), w.table));
    w.fields = w.table.fields();
    w.layout = std::move(layout);
    return w;
}

} // namespace

TEST(StreamedQuery, WritesWhatTheWholeResultInMemoryWouldWrite)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("src.sqlite"));
    test::makeDatabase(db, kSource);
    SourceDatabase source;
    QString error;
    ASSERT_TRUE(source.open(db, &error)) << error.toStdString();

    const QString queries[] = {QStringLiteral("SELECT * FROM t"),
                               QStringLiteral("SELECT i, txt, i * 2 AS doubled, dt FROM t "
                                              "WHERE i IS NOT NULL ORDER BY txt")};
    // In the first query, late_real turns real only at k = 250 and d gains a time only at k = 299,
    // so the types change after many rows were already seen. The second query's columns keep the
    // types their first values give.
    const int expectedPasses[] = {2, 1}; // the first query's late real and date-time retype it
    for (size_t q = 0; q < std::size(queries); ++q) {
        SCOPED_TRACE(queries[q].toStdString());
        MemoryTable whole;
        ASSERT_TRUE(source.runQuery(queries[q], whole, &error)) << error.toStdString();
        auto inMemory = TableStore::create();
        ASSERT_TRUE(inMemory->createTableFrom(QStringLiteral("ds1"), whole));
        // The in-memory path's layout comes from fitting column widths over the whole result at
        // once.
        const Written expected = readBack(*inMemory, ColumnWidthFitter::fit(whole).toIni());

        StreamedQuery streamed(source, source.prepareQuery(queries[q], &error));
        auto streamedStore = TableStore::create();
        // createTableWith gives the callback the file path plus slots for an error and a
        // storage-failure flag. The callback lets StreamedQuery write the file itself.
        ASSERT_TRUE(streamedStore->createTableWith(
            QStringLiteral("ds1"), [&](const QString &path, QString *e, bool *storageFailed) {
                return streamed.writeTable(path, QStringLiteral("ds1"), e, storageFailed);
            }));
        // The optional is checked before it is dereferenced on the next line.
        ASSERT_TRUE(streamed.layoutIni().has_value());
        const Written got = readBack(*streamedStore, *streamed.layoutIni());
        // passes counts how many times the rows were read to settle the column types.
        EXPECT_EQ(streamed.passes(), expectedPasses[q]);
        EXPECT_EQ(streamed.rowCount(), whole.rowCount());

        ASSERT_EQ(got.fields.size(), expected.fields.size());
        for (size_t f = 0; f < expected.fields.size(); ++f) {
            EXPECT_EQ(got.fields[f].name, expected.fields[f].name);
            EXPECT_EQ(got.fields[f].type, expected.fields[f].type)
                << expected.fields[f].name.toStdString();
            EXPECT_EQ(got.fields[f].size, expected.fields[f].size)
                << expected.fields[f].name.toStdString();
            EXPECT_EQ(got.fields[f].required, expected.fields[f].required);
        }
        ASSERT_EQ(got.table.rowCount(), expected.table.rowCount());
        for (qsizetype r = 0; r < expected.table.rowCount(); ++r) {
            for (int c = 0; c < expected.table.fieldCount(); ++c) {
                // ASSERT stops at the first differing cell, so one type slip is reported once
                // rather than for each of 300 rows.
                ASSERT_EQ(got.table.value(r, c), expected.table.value(r, c))
                    << "row " << r << ", column " << expected.fields[size_t(c)].name.toStdString();
            }
        }
        EXPECT_EQ(got.layout, expected.layout);
    }
}

TEST(StreamedQuery, ARefusedResultOrAFailingQueryNamesItsReasonAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("src.sqlite"));
    test::makeDatabase(db, kSource);
    SourceDatabase source;
    QString error;
    ASSERT_TRUE(source.open(db, &error));
    const QString path = dir.filePath(QStringLiteral("ds1.nx1"));

    // The third argument is a callback given the total row and column counts. Here it always
    // returns a non-empty text, which this test expects to refuse the result.
    StreamedQuery refused(source, source.prepareQuery(QStringLiteral("SELECT i FROM t"), &error),
                          [](qint64 rows, int columns) {
                              return QStringLiteral("%1 rows, %2 columns").arg(rows).arg(columns);
                          });
    bool storageFailed = false;
    EXPECT_FALSE(refused.writeTable(path, QStringLiteral("ds1"), &error, &storageFailed));
    // SELECT i yields 1 column, and all 300 rows of t reach the callback, which produces exactly
    // this text.
    EXPECT_EQ(refused.queryError(), QStringLiteral("300 rows, 1 columns"));
    EXPECT_TRUE(storageFailed) << "the package write stops";
    EXPECT_FALSE(QFile::exists(path));

    // A function that fails half way through the rows.
    StreamedQuery failing(
        source, source.prepareQuery(
                    QStringLiteral("SELECT CASE WHEN i > 5000 THEN json('{') END FROM t"), &error));
    // i = k * 37 - 4000 first exceeds 5000 at k = 244, giving 9028 - 4000 = 5028; 244 is not a
    // multiple of 7, so i is not NULL there. json('{') then fails on malformed JSON after 243
    // rows, which gave NULL because the CASE has no ELSE.
    EXPECT_FALSE(failing.writeTable(path, QStringLiteral("ds1"), &error, &storageFailed));
    EXPECT_FALSE(failing.queryError().isEmpty());
    // writeTable copies the query's failure text into the caller's error, so the two must agree.
    EXPECT_EQ(error, failing.queryError());
    EXPECT_FALSE(QFile::exists(path));
}

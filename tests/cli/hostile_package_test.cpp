/*
 * Builds hand-made zip packages that would unpack into huge tables, oversized entries, aliased
 * entries or computed columns. The packages hold only a few kilobytes. Each one goes to the
 * command-line info command, which must fail with status 1, name the expected reason on stderr and
 * leave nothing in the temporary folder. Helpers produce the genuine pieces: a 200-row table file
 * and a summary naming the data sets. Each case lambda mixes these with one hostile entry through
 * RawZipBuilder. The cases share one output path and one temporary folder, which is emptied and
 * recreated between cases.
 */
#include "packages/package_tables.h"
#include "packages/record_stream.h"
#include "packages/table_store.h"
#include "support/cli_harness.h"
#include "support/package_fixtures.h"
#include "support/raw_zip_builder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace rowcrate;
using test::CliRun;
using RawEntry = test::RawZipBuilder::Entry;

namespace
{

// A file that cannot be opened yields an empty array rather than a failure, so callers cannot tell
// it apart from an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A table file of ours holding `rows` rows of three columns.
QByteArray plainTableFile(int rows)
{
    // Row r holds r in the integer column and the text "row r", so row 7 holds 7 and "row 7".
    MemoryTable t;
    t.setFields(
        {FieldDef::of("id", FieldType::Integer), FieldDef::of("name", FieldType::WideMemo)});
    for (int r = 0; r < rows; ++r) {
        const qsizetype i = t.appendRow();
        t.setInt(i, 0, r);
        t.setText(i, 1, QStringLiteral("row %1").arg(r));
    }
    auto store = TableStore::create();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work inside functions
    // returning void.
    EXPECT_TRUE(store->createTableFrom("ds1", t));
    // The store's tables are closed before the file is read, so the bytes come from a file the
    // store is done with.
    store->closeAll();
    return fileBytes(store->tablePath("ds1"));
}

QByteArray summaryOf(int dataSets)
{
    // Each of the dataSets rows carries its id in column 0, counting from 0, so summaryOf(5) names
    // ids 0 to 4 and summaryOf(0) is the summary with no rows.
    MemoryTable s = PackageTables::makeSummaryTable();
    for (int id = 0; id < dataSets; ++id)
        s.setInt(s.appendRow(), 0, id);
    return RecordStream::write(s);
}

} // namespace

// Packages made to cost far more than their size: each is refused by `rowcrate info` with
// exit status 1 and a message saying why, and the table folder is gone afterwards. Before the
// fixes these read for minutes, filled gigabytes of memory or the temporary folder, or were
// accepted (docs/notes/reliability.md has the figures).
TEST(HostilePackages, InfoRefusesEachWithAReasonAndLeavesNoFolder)
{
    QTemporaryDir dir;
    const QString tmp = dir.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QByteArray table = plainTableFile(200);
    const QByteArray summary = summaryOf(1);

    // A table file whose second column is computed on every read: 20 rows of 5,000,000 'x'.
    const QString generatedPath = dir.filePath("generated.nx1");
    // The 20 rows store only the integer 5000000, and column b is rebuilt by printf on every read.
    // A file of a few kilobytes therefore yields 20 × 5,000,000 = 100,000,000 characters when
    // read.
    test::makeDatabase(
        generatedPath,
        "PRAGMA user_version=1;"
        "CREATE TABLE rowcrate_fields (position INTEGER PRIMARY KEY, name TEXT NOT "
        "NULL, type_code INTEGER NOT NULL, type_name TEXT NOT NULL, size INTEGER "
        "NOT NULL, required INTEGER NOT NULL);"
        "INSERT INTO rowcrate_fields VALUES (0, 'a', 25, 'LargeInt', 0, 0), "
        "(1, 'b', 39, 'WideMemo', 0, 0);"
        "CREATE TABLE ds1 (a INTEGER, b TEXT GENERATED ALWAYS AS "
        "(printf('%.*c', a, 'x')) VIRTUAL);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO ds1(a) SELECT 5000000 FROM n;");
    const QByteArray generated = fileBytes(generatedPath);

    // 40 << 20 is 41,943,040 bytes. Only the first 16 are replaced by the SQLite file header, so
    // the file looks like a database yet deflates to a tiny entry.
    QByteArray zeros(40 << 20, '\0');
    zeros.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    QByteArray notes = RecordStream::write(PackageTables::makeNotesTable());
    // The notes table gets 1,000,001 rows appended, one more than the 1000000 named by the
    // expected refusal.
    notes += QByteArray(",\"0\",\"0\",\"0\",\"\",\r\n").repeated(1000001);

    // Each case pairs a label for SCOPED_TRACE, a builder that fills the zip, and a piece of text
    // that must appear in the run's stderr.
    const struct {
        const char *what;
        std::function<void(test::RawZipBuilder &)> build;
        const char *refusal;
    } cases[] = {
        {"a generated column",
         [&](auto &zip) {
             zip.add(RawEntry("ds1.nx1", generated).deflated()).add(RawEntry("summary", summary));
         },
         "Table ds1: The column b of ds1 is computed, not stored."},
        {"a table file of zeros, 40 MB from 40 KB",
         [&](auto &zip) {
             zip.add(RawEntry("ds1.nx1", zeros).deflated()).add(RawEntry("summary", summary));
         },
         "it looks like a decompression bomb."},
        {"a table file declaring 4 GB",
         [&](auto &zip) {
             // 0xFFFFFFFE is 4,294,967,294 bytes, which divided by 2^30 rounds to the 4.000 GB of
             // the refusal. It still fits in a zip's 32-bit size field.
             zip.add(RawEntry("ds1.nx1", table).declaring(0xFFFFFFFE))
                 .add(RawEntry("summary", summary));
         },
         "The package would unpack to 4.000 GB"},
        {"five directory entries on one table file",
         [&](auto &zip) {
             zip.add(RawEntry("ds1.nx1", table).deflated());
             // The four extra names point their directory entries at offset 0, which is the local
             // header of ds1.nx1. That is why the refusal quotes ds1.nx1 as the local name of
             // ds2.nx1, and why the summary lists five data sets to match.
             for (const char *name : {"ds2.nx1", "ds3.nx1", "ds4.nx1", "ds5.nx1"})
                 zip.add(RawEntry(name, table).deflated().directoryOnlyAt(0));
             zip.add(RawEntry("summary", summaryOf(5)));
         },
         "The entry \"ds2.nx1\" is called \"ds1.nx1\" in its local header."},
        {"one table file listed twice",
         [&](auto &zip) {
             zip.add(RawEntry("ds1.nx1", table).deflated())
                 .add(RawEntry("ds1.nx1", table).deflated().directoryOnlyAt(0))
                 .add(RawEntry("summary", summary));
         },
         "The entries \"ds1.nx1\" and \"ds1.nx1\" share their data"},
        {"a summary of 7 million empty rows",
         [&](auto &zip) {
             zip.add(RawEntry("ds1.nx1", table).deflated())
                 .add(RawEntry("summary", summaryOf(0) + QByteArray(",\r\n").repeated(7000000))
                          .deflated());
         },
         "The entry \"summary\" is too large"},
        {"comments of a million empty lines",
         [&](auto &zip) {
             zip.add(RawEntry("ds1.nx1", table).deflated())
                 .add(RawEntry("summary", summary))
                 .add(RawEntry("comments", QByteArray("\r\n").repeated(1000000)).deflated());
         },
         "The entry \"comments\" is too large"},
        {"a layout of two million lines",
         [&](auto &zip) {
             zip.add(RawEntry("ds1.nx1", table).deflated())
                 .add(RawEntry("summary", summary))
                 .add(RawEntry("ds1.ini", QByteArray("\r\n").repeated(2000000)).deflated());
         },
         "The entry \"ds1.ini\" is too large"},
        {"a million and one cell notes",
         [&](auto &zip) {
             zip.add(RawEntry("ds1.nx1", table).deflated())
                 .add(RawEntry("summary", summary))
                 .add(RawEntry("notes", notes).deflated());
         },
         "The package holds more than 1000000 cell notes."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::RawZipBuilder zip;
        c.build(zip);
        // Every case writes to the same path, so each run sees only the package built for it.
        const QString package = dir.filePath("hostile.rcb");
        test::writeFile(package, zip.build());
        // tmp is handed to the run, and the entry-list check below requires it to be empty
        // afterwards, hidden files included.
        const CliRun run = test::runCli({"info", package}, dir.path(), tmp);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.refusal))) << run.err.toStdString();
        EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
        // Emptying and recreating tmp keeps a leftover from one case from also failing every case
        // after it.
        QDir(tmp).removeRecursively();
        QDir().mkpath(tmp);
    }
}

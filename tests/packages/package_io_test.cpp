/*
 * Exercises the package format end to end. PackageWriter output and hand-built zips are read back
 * through PackageReader, and PackageTester checks files before they are opened. The tests cover
 * data-set order and naming, the texts carried beside the tables, size limits checked before
 * unpacking, per-data-set failures, and cancelling. sampleTable supplies deterministic tables with
 * NULLs in several columns. readPackage records the order of the reader's callbacks so tests can
 * compare it as a list.
 */
#include "core/format_byte_size.h"
#include "core/text_codec.h"
#include "packages/package_reader.h"
#include "packages/package_tables.h"
#include "packages/package_tester.h"
#include "packages/package_writer.h"
#include "packages/record_stream.h"
#include "packages/table_store.h"
#include "packages/zip_archive_reader.h"
#include "packages/zip_archive_writer.h"
#include "support/cli_harness.h"
#include "support/extreme_values.h"
#include "support/package_fixtures.h"
#include "support/raw_zip_builder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <limits>
#include <numeric>

using namespace rowcrate;
using rowcrate::test::noiseBytes;
using rowcrate::test::summaryWithIds;
using rowcrate::test::withEmptyLinesAfterDefinitions;
using rowcrate::test::writeRawPackage;
using rowcrate::test::writeRawPackageBytes;

namespace {

// Builds a seven-column table whose values come from seed and row index. qty is NULL when i % 3 is
// 0, pic is NULL for even i, and memo is NULL on row 1. For example, seed 2, row 4 gets qty 1 and
// pic NULL, and seed 1, row 5 gets qty -2 and a 5-byte pic. Column 0 is never set here.
MemoryTable sampleTable(int seed, int rows)
{
    MemoryTable t;
    t.setFields({FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc),
                 FieldDef::of("name", FieldType::WideString, 30), FieldDef::of("qty", FieldType::Integer),
                 FieldDef::of("price", FieldType::Float), FieldDef::of("at", FieldType::DateTime),
                 FieldDef::of("pic", FieldType::Blob), FieldDef::of("memo", FieldType::WideMemo)});
    for (int i = 0; i < rows; ++i) {
        const qsizetype r = t.appendRow();
        t.setText(r, 1, QStringLiteral("name %1 ü ✓").arg(seed * 100 + i));
        if (i % 3)
            t.setInt(r, 2, i * seed - 7);
        t.setFloat(r, 3, i / 8.0);
        t.setDateTime(r, 4, QDateTime(QDate(2014, 3, 1), QTime(13, 5, 9), Qt::UTC).addDays(i));
        if (i % 2)
            t.setBytes(r, 5, QByteArray(i, char(seed)));
        t.setText(r, 6, i == 1 ? QString() : QStringLiteral("line\r\nnext %1").arg(i));
    }
    return t;
}

// Row r of a is taken through rowAt, so a sorted source compares in display order with b's stored
// order. Each cell's null flag is compared before its value.
void expectSameTable(const MemoryTable &a, const MemoryTable &b)
{
    ASSERT_EQ(a.fieldCount(), b.fieldCount());
    for (int c = 0; c < a.fieldCount(); ++c) {
        EXPECT_EQ(a.field(c).name, b.field(c).name);
        EXPECT_EQ(a.field(c).type, b.field(c).type) << a.field(c).name.toStdString();
    }
    ASSERT_EQ(a.rowCount(), b.rowCount());
    for (qsizetype r = 0; r < a.rowCount(); ++r) {
        for (int c = 0; c < a.fieldCount(); ++c) {
            EXPECT_EQ(a.isNull(a.rowAt(r), c), b.isNull(r, c)) << "row " << r << " col " << c;
            EXPECT_EQ(a.value(a.rowAt(r), c), b.value(r, c)) << "row " << r << " col " << c;
        }
    }
}

struct ReadBack {
    PackageReader::Result result;
    std::vector<PackageDataSet> dataSets;
    PackageReader::Extras extras;
    QStringList events; ///< the summary and data-set callbacks, in order
};

// Reads with a fresh TableStore and returns the result instead of asserting on it, so tests can
// check refused packages too.
ReadBack readPackage(const QString &path, const QByteArray &password = {})
{
    ReadBack back;
    auto store = TableStore::create();
    PackageReader::Callbacks callbacks;
    callbacks.summaryRead = [&](int count) { back.events << QStringLiteral("summary %1").arg(count); };
    callbacks.dataSetStarted = [&](int position, const QString &table) {
        back.events << QStringLiteral("start %1 %2").arg(position).arg(table);
    };
    callbacks.dataSetRead = [&](PackageDataSet &ds) {
        back.events << QStringLiteral("read %1").arg(ds.position);
        back.dataSets.push_back(std::move(ds));
        return true;
    };
    back.result = PackageReader().read(path, password, *store, callbacks, back.extras);
    return back;
}

} // namespace

class PackageIo : public ::testing::Test
{
protected:
    // Each test gets its own temporary folder, removed with the fixture.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(PackageIo, WrittenPackageReadsBackIdentically)
{
    MemoryTable first = sampleTable(1, 25);
    // Sorted descending by name. The reader must return the rows in this order.
    first.sort(1, false); // written in display order
    const MemoryTable second = sampleTable(2, 3);
    // The tail is 1000 'x', then "é✓𝄞" in four UTF-16 units, then 100 'y'.
    const QString longNote = QString(1000, QChar(u'x')) + QStringLiteral("é✓𝄞") + QString(100, QChar(u'y'));

    std::vector<PackageDataSetInput> inputs(2);
    inputs[0].table = &first;
    inputs[0].notes = QStringLiteral("first data set, \"quoted\" 100%");
    inputs[0].sql = QStringLiteral("SELECT *\r\nFROM orders");
    inputs[0].layoutIni = QByteArray("[Common]\r\nColumnsCount=6\r\n");
    inputs[0].cellNotes = {{3, 1, QStringLiteral("a, note")}, {7, 2, longNote}};
    inputs[1].table = &second;
    inputs[1].cellNotes = {{1, 0, QStringLiteral("second")}};

    PackageWriteOptions options;
    options.outputPath = path("out.rcb");
    // The password is given to the writer as UTF-8 bytes, and the read below passes the same
    // bytes.
    options.password = QStringLiteral("pässwörd").toUtf8();
    // With compression 3, every entry is written compressed as well as encrypted.
    options.compression = 3;
    options.comments = QStringLiteral("Line one\nÜber ✓ line two");
    QStringList log;
    auto store = TableStore::create();
    const PackageWriter::Result written =
        PackageWriter().write(inputs, options, *store, [&](const QString &m) { log << m; });
    ASSERT_TRUE(written.success) << written.errorText.toStdString();
    // The log is checked in two parts around the per-data-set lines. mid(3, 6) covers everything
    // from the consolidation step up to the success line.
    EXPECT_EQ(log.mid(0, 3), (QStringList{"export started", "creating data set 1...", "creating data set 2..."}));
    EXPECT_EQ(log.mid(3, 6), (QStringList{"saving consolidated data sets...", "saving notes...", "saving summary...",
                                         "saving comments...", "export completed",
                                         QStringLiteral("file (%1) created successfully").arg(options.outputPath)}));
    EXPECT_TRUE(log.last().startsWith("file size: "));

    ZipArchiveReader zip;
    ASSERT_TRUE(zip.open(options.outputPath).ok());
    QStringList names;
    for (const auto &e : zip.entries()) {
        names << e.name;
        EXPECT_TRUE(e.encrypted) << e.name.toStdString();
    }
    // Only ds1 has a layout, so only ds1.ini is written. The notes, summary and comments entries
    // follow the tables.
    EXPECT_EQ(names, (QStringList{"ds1.ini", "ds1.nx1", "ds2.nx1", "notes", "summary", "comments"}));

    const ReadBack back = readPackage(options.outputPath, options.password);
    ASSERT_TRUE(back.result.ok()) << back.result.errorText.toStdString();
    ASSERT_EQ(back.dataSets.size(), 2u);
    expectSameTable(first, back.dataSets[0].table);
    expectSameTable(second, back.dataSets[1].table);
    EXPECT_EQ(back.dataSets[0].tableName, "ds1");
    EXPECT_EQ(back.dataSets[0].notes, inputs[0].notes);
    EXPECT_EQ(back.dataSets[0].sql, *inputs[0].sql);
    EXPECT_TRUE(back.dataSets[0].hasLayout);
    EXPECT_EQ(back.dataSets[0].layoutIni, *inputs[0].layoutIni);
    // A data set given no SQL reads back without SQL, rather than with an empty string.
    EXPECT_FALSE(back.dataSets[1].hasSql) << "no SQL is NULL, not empty";
    EXPECT_FALSE(back.dataSets[1].hasLayout);
    // Line ends in the comments come back as CRLF.
    EXPECT_EQ(back.extras.comments, QStringLiteral("Line one\r\nÜber ✓ line two"));

    const MemoryTable &notes = back.extras.notes;
    ASSERT_EQ(notes.rowCount(), 3);
    EXPECT_EQ(notes.intValue(0, 0), 1);
    EXPECT_EQ(notes.intValue(2, 0), 3);
    EXPECT_EQ(notes.intValue(2, 1), 1) << "notes carry the package position";
    // The long note is cut to 1024 UTF-16 units: 1000 'x', 4 units of "é✓𝄞", then 20 'y'.
    EXPECT_EQ(notes.textValue(1, 4).size(), 1024);
    EXPECT_TRUE(notes.textValue(1, 4).endsWith(QStringLiteral("é✓𝄞") + QString(20, QChar(u'y'))));
}

TEST_F(PackageIo, CommentsUseTheEightBitPageWhenTheyFit)
{
    // "café" fits the eight-bit page, so é becomes the single byte 0xE9 and the newline becomes
    // CRLF.
    EXPECT_EQ(PackageWriter::encodeComments(QStringLiteral("café\nx")), QByteArray("caf\xe9\r\nx"));
    const QByteArray wide = PackageWriter::encodeComments(QStringLiteral("✓"));
    // "✓" does not fit the eight-bit page, so it is written as UTF-8 behind a byte-order mark.
    EXPECT_TRUE(wide.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(TextCodec::decodeText(wide).text, QStringLiteral("✓"));
    // Empty comments encode to no bytes.
    EXPECT_TRUE(PackageWriter::encodeComments(QString()).isEmpty());
}

TEST_F(PackageIo, SummaryIsSortedAndIdsNameTheTables)
{
    const MemoryTable a = sampleTable(1, 2), b = sampleTable(2, 3), c = sampleTable(3, 4);
    // The summary lists ids out of order. The data sets come back sorted by id, at positions 0 to
    // 2, with 2, 3 and 4 rows.
    writeRawPackage(path("sorted.rcb"), summaryWithIds({2, 0, 1}), {{0, &a}, {1, &b}, {2, &c}});
    ReadBack back = readPackage(path("sorted.rcb"));
    ASSERT_TRUE(back.result.ok()) << back.result.errorText.toStdString();
    ASSERT_EQ(back.dataSets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.dataSets[i].position, i);
        EXPECT_EQ(back.dataSets[i].table.rowCount(), i + 2);
    }
    EXPECT_FALSE(back.extras.hasNotes);
    EXPECT_FALSE(back.extras.hasComments);

    // Each table is named "ds" plus id + 1, so ids 4 and 9 read ds5 and ds10. Positions still run
    // 0 and 1 without a gap.
    writeRawPackage(path("gaps.rcb"), summaryWithIds({9, 4}), {{4, &a}, {9, &c}});
    back = readPackage(path("gaps.rcb"));
    ASSERT_TRUE(back.result.ok());
    ASSERT_EQ(back.dataSets.size(), 2u);
    EXPECT_EQ(back.dataSets[0].tableName, "ds5");
    EXPECT_EQ(back.dataSets[1].tableName, "ds10");
    EXPECT_EQ(back.dataSets[1].position, 1);
    // The summary count comes first, then a start and a read event for each data set in turn.
    EXPECT_EQ(back.events, QStringList({"summary 2", "start 0 ds5", "read 0", "start 1 ds10", "read 1"}));
    EXPECT_EQ(back.dataSets[1].table.rowCount(), 4);
}

TEST_F(PackageIo, MissingAndDamagedTablesAreReportedInPlace)
{
    const MemoryTable a = sampleTable(1, 2);
    // The summary lists id 1, but no table file is written for it.
    writeRawPackage(path("missing.rcb"), summaryWithIds({0, 1}), {{0, &a}});
    ReadBack back = readPackage(path("missing.rcb"));
    ASSERT_TRUE(back.result.ok());
    ASSERT_EQ(back.dataSets.size(), 2u);
    EXPECT_FALSE(back.dataSets[1].hasTable) << "a missing table file leaves the data set without rows";

    // A second table file that is not a table: the first data set stays delivered.
    {
        auto store = TableStore::create();
        ASSERT_TRUE(store->createTableFrom("ds1", a));
        store->closeAll();
        ZipArchiveWriter zip;
        ASSERT_TRUE(zip.create(path("damaged.rcb"), {}, 2).ok());
        ASSERT_TRUE(zip.addFile("ds1.nx1", QDir(store->tableFolder()).filePath("ds1.nx1")).ok());
        // 4096 'z' bytes take the place of the second table file.
        ASSERT_TRUE(zip.addData("ds2.nx1", QByteArray(4096, 'z')).ok());
        ASSERT_TRUE(zip.addData("summary", RecordStream::write(summaryWithIds({0, 1}))).ok());
        ASSERT_TRUE(zip.close().ok());
    }
    back = readPackage(path("damaged.rcb"));
    // Once the second table fails, the read stops with an error. The first data set, already
    // delivered, stays delivered.
    EXPECT_EQ(back.result.status, PackageReader::Status::Error);
    EXPECT_FALSE(back.result.errorText.isEmpty());
    ASSERT_EQ(back.dataSets.size(), 1u);
    EXPECT_EQ(back.dataSets[0].table.rowCount(), 2);
}

TEST_F(PackageIo, RepeatedOrTooManyDataSetsStopTheRead)
{
    const MemoryTable a = sampleTable(1, 3);
    // ids 0 to kMaxDataSets - 1 exactly fill the limit. tooMany adds one more id.
    std::vector<int> atLimit(PackageReader::kMaxDataSets);
    std::iota(atLimit.begin(), atLimit.end(), 0);
    std::vector<int> tooMany = atLimit;
    tooMany.push_back(PackageReader::kMaxDataSets);
    const struct {
        const char *name;
        std::vector<int> ids;
        QString error; ///< empty: the read succeeds
    } cases[] = {
        {"repeated", {0, 5, 0}, "The summary lists datasetid 0 more than once."},
        {"repeated-missing", {7, 3, 7}, "The summary lists datasetid 7 more than once."},
        {"gaps", {4, 0, 9}, {}},
        {"too-many", tooMany, "The summary lists more than 10000 data sets."},
        {"at-limit", atLimit, {}},
    };
    for (const auto &c : cases) {
        MemoryTable summary = PackageTables::makeSummaryTable();
        for (int id : c.ids)
            summary.setInt(summary.appendRow(), 0, id);
        const QString file = path(QString::fromLatin1(c.name) + ".rcb");
        writeRawPackage(file, summary, {{0, &a}});
        const ReadBack back = readPackage(file);
        EXPECT_EQ(back.result.errorText, c.error) << c.name;
        // The password test, which comes first, stops at the same row.
        const PackageTester::Result tested = PackageTester({}).test(file);
        // The tester passes both repeated cases and fails only too-many. Failing cases with no
        // expected tester failure would show up here.
        EXPECT_EQ(tested.success, c.error.isEmpty() || c.name == std::string("repeated") ||
                                      c.name == std::string("repeated-missing"))
            << c.name;
        if (c.name == std::string("too-many")) {
            EXPECT_EQ(tested.outcome, PackageTester::Outcome::BadSummary);
            EXPECT_EQ(tested.errorText, c.error);
        }
        if (!c.error.isEmpty()) {
            // A refused summary stops the read before any callback runs.
            EXPECT_TRUE(back.dataSets.empty()) << c.name << ": nothing is read from a damaged summary";
            EXPECT_TRUE(back.events.isEmpty()) << c.name;
        } else {
            // dataSetCount counts every id in the summary, not just those that had a table.
            EXPECT_EQ(back.extras.dataSetCount, int(c.ids.size())) << c.name;
        }
    }
}

TEST_F(PackageIo, OnlyTheWantedDataSetsAreExtractedAndRead)
{
    const MemoryTable b = sampleTable(2, 4), c = sampleTable(3, 5);
    {
        auto store = TableStore::create();
        ASSERT_TRUE(store->createTableFrom("ds2", b));
        ASSERT_TRUE(store->createTableFrom("ds3", c));
        store->closeAll();
        ZipArchiveWriter zip;
        ASSERT_TRUE(zip.create(path("three.rcb"), {}, 2).ok());
        ASSERT_TRUE(zip.addData("ds1.nx1", QByteArray(4096, 'z')).ok()); // damaged, never read
        for (const char *file : {"ds2.nx1", "ds3.nx1"})
            ASSERT_TRUE(zip.addFile(file, QDir(store->tableFolder()).filePath(file)).ok());
        ASSERT_TRUE(zip.addData("summary", RecordStream::write(summaryWithIds({0, 1, 2}))).ok());
        ASSERT_TRUE(zip.close().ok());
    }
    auto store = TableStore::create();
    std::vector<PackageDataSet> read;
    QStringList events;
    PackageReader::Callbacks callbacks;
    callbacks.dataSetStarted = [&](int position, const QString &table) {
        events << QStringLiteral("start %1 %2").arg(position).arg(table);
    };
    callbacks.dataSetRead = [&](PackageDataSet &ds) {
        read.push_back(std::move(ds));
        return true;
    };
    PackageReader reader;
    // Only position 1 is wanted. That is id 1, whose table is ds2.
    reader.setWanted([](int position) { return position == 1; });
    PackageReader::Extras extras;
    const PackageReader::Result result =
        reader.read(path("three.rcb"), {}, *store, callbacks, extras);
    ASSERT_TRUE(result.ok()) << result.errorText.toStdString();
    EXPECT_EQ(events, QStringList{"start 1 ds2"});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].table.rowCount(), 4);
    EXPECT_EQ(extras.dataSetCount, 3) << "skipped data sets still count";
    // Only the wanted table is unpacked into the store. The damaged ds1 is never touched, so the
    // read succeeds.
    EXPECT_EQ(QDir(store->tableFolder()).entryList(QDir::Files), QStringList{"ds2.nx1"});
}

// Tests run as root, which ignores permission bits: a folder where the table file must go makes
// it just as impossible to write and read.
TEST_F(PackageIo, AnUnreadableTableFileIsReportedAndTheLoadGoesOn)
{
    const MemoryTable a = sampleTable(1, 2), b = sampleTable(2, 5);
    writeRawPackage(path("two.rcb"), summaryWithIds({0, 1}), {{0, &a}, {1, &b}});
    auto store = TableStore::create();
    // A folder already at ds1's table path makes unpacking that table fail.
    ASSERT_TRUE(QDir(store->tableFolder()).mkdir("ds1.nx1"));
    QStringList failed;
    std::vector<PackageDataSet> read;
    PackageReader::Callbacks callbacks;
    // This handler returns true after each failure, and the read goes on to the next data set.
    callbacks.dataSetFailed = [&](const PackageDataSet &ds, const QString &error) {
        failed << ds.tableName + ": " + error;
        return true;
    };
    callbacks.dataSetRead = [&](PackageDataSet &ds) {
        read.push_back(std::move(ds));
        return true;
    };
    PackageReader::Extras extras;
    const PackageReader::Result result =
        PackageReader().read(path("two.rcb"), {}, *store, callbacks, extras);
    ASSERT_TRUE(result.ok()) << result.errorText.toStdString();
    ASSERT_EQ(failed.size(), 1);
    // The failure message starts with the table name and names the file that could not be created.
    EXPECT_TRUE(failed[0].startsWith("ds1: Cannot create")) << failed[0].toStdString();
    EXPECT_TRUE(failed[0].contains("ds1.nx1")) << "the message names the file";
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].tableName, "ds2");
    EXPECT_EQ(read[0].table.rowCount(), 5);
    EXPECT_EQ(extras.dataSetCount, 2);
}

TEST_F(PackageIo, RowIdentifierAtTheLargestValueReads)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    MemoryTable t = sampleTable(1, 3);
    // Row 1 gets the largest id, and row 2 gets 5, below it.
    t.setInt(1, 0, kMax);
    t.setInt(2, 0, 5);
    writeRawPackage(path("max.rcb"), summaryWithIds({0}), {{0, &t}});
    const ReadBack back = readPackage(path("max.rcb"));
    ASSERT_TRUE(back.result.ok()) << back.result.errorText.toStdString();
    ASSERT_EQ(back.dataSets.size(), 1u);
    const MemoryTable &read = back.dataSets[0].table;
    ASSERT_EQ(read.rowCount(), 3);
    EXPECT_EQ(read.intValue(1, 0), kMax);
    EXPECT_EQ(read.intValue(2, 0), 5);
    EXPECT_EQ(read.nextAutoIncValue(), kMax) << "the counter stops at the limit";
}

TEST_F(PackageIo, HostileEntriesAreRefused)
{
    // A summary that is not a record stream, and one whose declared size is absurd.
    {
        ZipArchiveWriter zip;
        ASSERT_TRUE(zip.create(path("garbage.rcb"), {}, 2).ok());
        // The summary declares a field of type Cursor, which the reader does not know.
        ASSERT_TRUE(zip.addData("summary", QByteArray("\"@@TABLEDEF START@@\"\r\n\"x=Cursor,0\"\r\n")).ok());
        ASSERT_TRUE(zip.close().ok());
    }
    ReadBack back = readPackage(path("garbage.rcb"));
    EXPECT_EQ(back.result.status, PackageReader::Status::Error);
    EXPECT_TRUE(back.result.errorText.startsWith("Unknown field type (Cursor)"));

    {
        ZipArchiveWriter zip;
        ASSERT_TRUE(zip.create(path("big.rcb"), {}, 2).ok());
        // A summary one byte over kMaxSummaryBytes.
        ASSERT_TRUE(zip.addData("summary", QByteArray(PackageReader::kMaxSummaryBytes + 1, ' ')).ok());
        ASSERT_TRUE(zip.close().ok());
    }
    back = readPackage(path("big.rcb"));
    EXPECT_EQ(back.result.status, PackageReader::Status::Error);
    EXPECT_FALSE(back.result.errorText.isEmpty());

    {
        ZipArchiveWriter zip;
        ASSERT_TRUE(zip.create(path("nosummary.rcb"), {}, 2).ok());
        ASSERT_TRUE(zip.addData("other", QByteArray("x")).ok());
        ASSERT_TRUE(zip.close().ok());
    }
    // A zip with no summary entry is reported as not a package, rather than as an error.
    EXPECT_EQ(readPackage(path("nosummary.rcb")).result.status, PackageReader::Status::NotAPackage);
}

namespace
{

using RawEntry = test::RawZipBuilder::Entry;

// Writes the table into a fresh store as ds1 and returns the bytes of its table file. The store is
// closed before the file is read.
QByteArray tableFileBytes(const MemoryTable &table)
{
    auto store = TableStore::create();
    EXPECT_TRUE(store->createTableFrom("ds1", table));
    store->closeAll();
    QFile file(store->tablePath("ds1"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

/// A package of one real data set in which the entry `name` (added, or in place of its own)
/// declares `declared` bytes while holding one.
QByteArray packageDeclaring(const QByteArray &name, quint32 declared)
{
    test::RawZipBuilder zip;
    const RawEntry lying(name, "x");
    // When name is ds1.nx1, the lying entry takes the table's place. Otherwise the real table is
    // added, deflated.
    zip.add(name == "ds1.nx1" ? RawEntry(lying).declaring(declared)
                              : RawEntry("ds1.nx1", tableFileBytes(sampleTable(1, 3))).deflated());
    zip.add(name == "summary" ? RawEntry(lying).declaring(declared)
                              : RawEntry("summary", RecordStream::write(summaryWithIds({0}))));
    // Any other name is added as a further entry beside the table and the summary.
    if (name != "ds1.nx1" && name != "summary")
        zip.add(RawEntry(lying).declaring(declared));
    return zip.build();
}

} // namespace

// Each text entry has a limit that fits its use and every size is checked before a byte is
// unpacked: a few hundred bytes declaring hundreds of MB once took minutes and gigabytes.
TEST_F(PackageIo, EntriesAboveTheirLimitsAreRefusedBeforeUnpacking)
{
    // The summary's real size is part of the whole-package total in the decompression-bomb
    // message.
    const qint64 summaryBytes = RecordStream::write(summaryWithIds({0})).size();
    const struct {
        QByteArray entry;
        qint64 limit;
        QString use; ///< empty: the limit is what the whole package may unpack to
    } cases[] = {
        {"summary", PackageReader::kMaxSummaryBytes, "the list of data sets"},
        {"ds1.ini", PackageReader::kMaxLayoutBytes, "a column layout"},
        {"notes", PackageReader::kMaxNotesBytes, "cell notes"},
        {"comments", PackageReader::kMaxCommentsBytes, "package comments"},
        {"ds1.nx1", PackageReader::kUnpackFloorBytes, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        // Each entry declares one byte more than its limit but holds one byte.
        const QByteArray bytes = packageDeclaring(c.entry, quint32(c.limit + 1));
        test::writeFile(path("big.rcb"), bytes);
        const ReadBack back = readPackage(path("big.rcb"));
        EXPECT_EQ(back.result.status, PackageReader::Status::Error);
        // ds1.nx1 has no limit of its own. It hits the whole-package allowance, reported as that
        // allowance plus one byte plus the summary's size.
        if (c.use.isEmpty()) {
            EXPECT_EQ(back.result.errorText,
                      QStringLiteral("The package would unpack to %1, more than the %2 allowed for "
                                     "a file of %3 (200 times its size): it looks like a "
                                     "decompression bomb.")
                          .arg(formatByteSize(c.limit + 1 + summaryBytes), formatByteSize(c.limit),
                               formatByteSize(bytes.size())));
        } else {
            EXPECT_EQ(
                back.result.errorText,
                QStringLiteral("The entry \"%1\" is too large: %2, at most %3 allowed for %4.")
                    .arg(QString::fromLatin1(c.entry), formatByteSize(c.limit + 1),
                         formatByteSize(c.limit), c.use));
        }
        EXPECT_TRUE(back.dataSets.empty()) << "refused before the first table";
    }

    int asked = 0;
    // Counts password requests. Answering false gives no password.
    PackageTester tester([&](QByteArray &) {
        ++asked;
        return false;
    });
    test::writeFile(path("summary.rcb"),
                    packageDeclaring("summary", quint32(PackageReader::kMaxSummaryBytes + 1)));
    const PackageTester::Result tested = tester.test(path("summary.rcb"));
    EXPECT_EQ(tested.outcome, PackageTester::Outcome::Failed);
    EXPECT_EQ(tested.errorText,
              QStringLiteral("The entry \"summary\" is too large: %1, at most %2 allowed for the "
                             "list of data sets.")
                  .arg(formatByteSize(PackageReader::kMaxSummaryBytes + 1),
                       formatByteSize(PackageReader::kMaxSummaryBytes)))
        << tested.errorText.toStdString();
    EXPECT_EQ(asked, 0) << "no password makes a summary smaller";
}

// What a package unpacks in all is bounded by its own size: real packages reach 2-70 times, a
// file of zeros 1000 times.
TEST_F(PackageIo, APackageUnpackingToFarMoreThanItsSizeIsRefused)
{
    // A small file gets kUnpackFloorBytes. 1 MiB gets 200 times its size, 200 MiB. The largest
    // size stays at the largest value instead of overflowing.
    EXPECT_EQ(PackageReader::unpackAllowance(1000), PackageReader::kUnpackFloorBytes);
    EXPECT_EQ(PackageReader::unpackAllowance(qint64(1) << 20), qint64(200) << 20);
    EXPECT_EQ(PackageReader::unpackAllowance(std::numeric_limits<qint64>::max()),
              std::numeric_limits<qint64>::max());

    // 40 MiB of zeros behind a SQLite header. They deflate to a small file whose allowance is the
    // floor, shown as 32.000 MB.
    QByteArray zeros(40 << 20, '\0');
    zeros.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    const QByteArray bomb =
        test::RawZipBuilder()
            .add(test::RawZipBuilder::Entry("ds1.nx1", zeros).deflated())
            .add(test::RawZipBuilder::Entry("summary", RecordStream::write(summaryWithIds({0}))))
            .build();
    // Frees the 40 MiB buffer before the read.
    zeros = QByteArray();
    test::writeFile(path("bomb.rcb"), bomb);
    auto store = TableStore::create();
    PackageReader::Extras extras;
    const PackageReader::Result result =
        PackageReader().read(path("bomb.rcb"), {}, *store, {}, extras);
    EXPECT_EQ(result.status, PackageReader::Status::Error);
    EXPECT_EQ(result.errorText,
              QStringLiteral("The package would unpack to %1, more than the 32.000 MB allowed for "
                             "a file of %2 (200 times its size): it looks like a decompression "
                             "bomb.")
                  .arg(formatByteSize((40 << 20) + RecordStream::write(summaryWithIds({0})).size()),
                       formatByteSize(bomb.size())));
    // No table file appears in the store, so the limit was checked before anything was unpacked.
    EXPECT_EQ(QDir(store->tableFolder()).entryList(QDir::Files), QStringList())
        << "nothing was unpacked";
}

// Cancel and Ctrl+C reach the unpacking itself, chunk by chunk.
TEST_F(PackageIo, AStopDuringUnpackingEndsItAtOnce)
{
    MemoryTable big;
    big.setFields({FieldDef::of("pic", FieldType::Blob)});
    for (int r = 0; r < 8; ++r)
        big.setBytes(big.appendRow(), 0, noiseBytes(256 * 1024, r));
    writeRawPackage(path("big.rcb"), summaryWithIds({0}), {{0, &big}});
    auto store = TableStore::create();
    int chunks = 0;
    PackageReader::Callbacks callbacks;
    callbacks.unpacking = [&](qint64 done, qint64 total) {
        EXPECT_GT(done, 0);
        EXPECT_GT(total, 2 << 20);
        // The unpacking callback returns false on its third chunk, and from then on stopRequested
        // also answers true.
        return ++chunks < 3;
    };
    callbacks.stopRequested = [&] { return chunks >= 3; };
    PackageReader::Extras extras;
    const PackageReader::Result result =
        PackageReader().read(path("big.rcb"), {}, *store, callbacks, extras);
    EXPECT_EQ(result.status, PackageReader::Status::Cancelled);
    EXPECT_EQ(chunks, 3) << "the unpacking stopped at the chunk that asked";
    EXPECT_EQ(QDir(store->tableFolder()).entryList(QDir::Files), QStringList())
        << "the partly unpacked table file is removed";
}

// What readers refuse is never written: a package is only worth making if it can be opened.
TEST_F(PackageIo, TheWriterRefusesTextsItsReadersWouldRefuse)
{
    const MemoryTable a = sampleTable(1, 2);
    std::vector<PackageDataSetInput> manyNotes(1);
    manyNotes[0].table = &a;
    // One cell note more than kMaxCellNotes, each note left empty.
    manyNotes[0].cellNotes.resize(size_t(PackageReader::kMaxCellNotes) + 1);
    std::vector<PackageDataSetInput> plain(1);
    plain[0].table = &a;
    const struct {
        const char *what;
        const std::vector<PackageDataSetInput> &inputs;
        QString comments;
        QString error;
    } cases[] = {
        {"comments over 1 MB", plain, QString((1 << 20) + 1, QChar(u'x')),
         QStringLiteral("The package comments take %1, more than the 1.000 MB a package can carry.")
             .arg(formatByteSize((1 << 20) + 1))},
        {"a million and one cell notes", manyNotes, {},
         "The data sets hold 1000001 cell notes, more than the 1000000 a package can carry."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PackageWriteOptions options;
        options.outputPath = path("refused.rcb");
        options.comments = c.comments;
        auto store = TableStore::create();
        const PackageWriter::Result written = PackageWriter().write(c.inputs, options, *store, {});
        EXPECT_FALSE(written.success);
        EXPECT_EQ(written.errorText, c.error);
        // The refused write leaves no output file.
        EXPECT_FALSE(QFile::exists(options.outputPath));
    }
}

TEST_F(PackageIo, MoreCellNotesThanAPackageMayCarryStopTheRead)
{
    const MemoryTable a = sampleTable(1, 2);
    MemoryTable notes = PackageTables::makeNotesTable();
    // The loop runs while i <= kMaxCellNotes, so the notes table gets kMaxCellNotes + 1 rows.
    for (int i = 0; i <= PackageReader::kMaxCellNotes; ++i)
        notes.appendRow();
    auto store = TableStore::create();
    ASSERT_TRUE(store->createTableFrom("ds1", a));
    store->closeAll();
    ZipArchiveWriter zip;
    ASSERT_TRUE(zip.create(path("notes.rcb"), {}, 1).ok());
    ASSERT_TRUE(zip.addFile("ds1.nx1", store->tablePath("ds1")).ok());
    ASSERT_TRUE(zip.addData("summary", RecordStream::write(summaryWithIds({0}))).ok());
    ASSERT_TRUE(zip.addData("notes", RecordStream::write(notes)).ok());
    ASSERT_TRUE(zip.close().ok());
    const ReadBack back = readPackage(path("notes.rcb"));
    EXPECT_EQ(back.result.errorText, "The package holds more than 1000000 cell notes.");
    // The read stops with the notes refused, so none are reported.
    EXPECT_FALSE(back.extras.hasNotes);
}

TEST_F(PackageIo, TesterAsksOnceAndRemembersThePassword)
{
    const MemoryTable a = sampleTable(1, 2);
    writeRawPackage(path("locked.rcb"), summaryWithIds({0}), {{0, &a}}, "s3cret");
    writeRawPackage(path("plain.rcb"), summaryWithIds({0}), {{0, &a}});

    int asked = 0;
    QByteArray answer = "wrong";
    bool confirm = true;
    PackageTester tester([&](QByteArray &pw) {
        ++asked;
        pw = answer;
        return confirm;
    });

    PackageTester::Result r = tester.test(path("plain.rcb"));
    EXPECT_TRUE(r.success);
    // A package without encryption never asks for a password.
    EXPECT_EQ(asked, 0);

    r = tester.test(path("locked.rcb"));
    EXPECT_FALSE(r.success);
    // A wrong answer fails with WrongPassword after one request.
    EXPECT_EQ(r.outcome, PackageTester::Outcome::WrongPassword);
    EXPECT_EQ(r.errorText, "Wrong password entered.");
    EXPECT_EQ(asked, 1);

    confirm = false;
    r = tester.test(path("locked.rcb"));
    // Declining the request gives the same text as a wrong password.
    EXPECT_EQ(r.errorText, "Wrong password entered.") << "cancelled";
    EXPECT_EQ(asked, 2);

    confirm = true;
    answer = "s3cret";
    r = tester.test(path("locked.rcb"));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.password, "s3cret");
    EXPECT_EQ(asked, 3);
    r = tester.test(path("locked.rcb"));
    EXPECT_TRUE(r.success);
    // The test passes without a fourth request.
    EXPECT_EQ(asked, 3) << "the confirmed password is remembered";
    EXPECT_TRUE(tester.test(path("plain.rcb")).success) << "a plain package ignores it";
}

TEST_F(PackageIo, TesterTellsWhatTheFileIs)
{
    PackageTester tester([](QByteArray &) { return false; });
    QFile text(path("note.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text");
    text.close();
    PackageTester::Result r = tester.test(text.fileName());
    EXPECT_EQ(r.outcome, PackageTester::Outcome::NotAnArchive);
    EXPECT_FALSE(r.errorText.isEmpty());

    ZipArchiveWriter zip;
    ASSERT_TRUE(zip.create(path("other.zip"), {}, 2).ok());
    ASSERT_TRUE(zip.addData("readme", "x").ok());
    ASSERT_TRUE(zip.close().ok());
    r = tester.test(path("other.zip"));
    // A zip without a summary is not a package, and the tester gives no error text for it.
    EXPECT_EQ(r.outcome, PackageTester::Outcome::NotAPackage);
    EXPECT_TRUE(r.errorText.isEmpty());

    ZipArchiveWriter empty;
    ASSERT_TRUE(empty.create(path("empty-summary.rcb"), {}, 2).ok());
    ASSERT_TRUE(empty.addData("summary", QByteArray()).ok());
    ASSERT_TRUE(empty.close().ok());
    int asked = 0;
    PackageTester counting([&](QByteArray &) { return ++asked, false; });
    r = counting.test(path("empty-summary.rcb"));
    EXPECT_EQ(asked, 1) << "an empty summary is treated like a missing password";
    EXPECT_EQ(r.errorText, "Wrong password entered.");
}

TEST_F(PackageIo, ManyDataSetsKeepTheirNumbers)
{
    std::vector<MemoryTable> tables;
    for (int i = 0; i < 12; ++i)
        tables.push_back(sampleTable(i + 1, i + 1));
    std::vector<PackageDataSetInput> inputs(12);
    for (int i = 0; i < 12; ++i)
        inputs[i].table = &tables[i];
    PackageWriteOptions options;
    options.outputPath = path("twelve"); // the writer takes the name as given
    auto store = TableStore::create();
    ASSERT_TRUE(PackageWriter().write(inputs, options, *store, {}).success);
    const ReadBack back = readPackage(options.outputPath);
    ASSERT_TRUE(back.result.ok());
    ASSERT_EQ(back.dataSets.size(), 12u);
    // Table names follow position + 1, so the twelfth is ds12, and the tenth, from seed 10, holds
    // 10 rows.
    EXPECT_EQ(back.dataSets[11].tableName, "ds12");
    EXPECT_EQ(back.dataSets[9].table.rowCount(), 10);
    // Even empty comments are written, so hasComments is true.
    EXPECT_TRUE(back.extras.hasComments);
    EXPECT_TRUE(back.extras.comments.isEmpty());
}

TEST(PackageTables, NotesAreCutWithoutSplittingACharacter)
{
    // Notes are cut to at most 1024 UTF-16 units.
    EXPECT_EQ(PackageTables::cutNote(QString(1024, QChar(u'a'))).size(), 1024);
    EXPECT_EQ(PackageTables::cutNote(QString(1030, QChar(u'a'))).size(), 1024);
    const QString pairAtCut = QString(1023, QChar(u'a')) + QStringLiteral("𝄞");
    // A surrogate pair that would straddle the cut is dropped whole, leaving 1023 units.
    EXPECT_EQ(PackageTables::cutNote(pairAtCut), QString(1023, QChar(u'a')));
    // tableName adds one to its argument: 9 gives ds10.
    EXPECT_EQ(PackageTables::tableName(9), "ds10");
}

TEST_F(PackageIo, ASummaryWithEmptyLinesAfterItsDefinitionsReadsAllDataSets)
{
    const MemoryTable a = sampleTable(1, 2), b = sampleTable(2, 3);
    // The summary lists ids 1 and 0, with empty lines after its field definitions.
    writeRawPackageBytes(
        path("gap.rcb"),
        withEmptyLinesAfterDefinitions(RecordStream::write(summaryWithIds({1, 0}))),
        {{0, &a}, {1, &b}});
    const ReadBack back = readPackage(path("gap.rcb"));
    ASSERT_TRUE(back.result.ok()) << back.result.errorText.toStdString();
    ASSERT_EQ(back.dataSets.size(), 2u);
    EXPECT_EQ(back.dataSets[0].sql, "SELECT 0");
    EXPECT_EQ(back.dataSets[1].table.rowCount(), 3);
}

// A summary that yields no datasetid column lists no data sets: it is no package, and both the
// test that precedes opening and the reader say so, naming the column.
TEST_F(PackageIo, ASummaryWithoutDatasetidIsRefusedNamingTheColumn)
{
    MemoryTable renamed = summaryWithIds({0});
    std::vector<FieldDef> fields = renamed.fields();
    // Renames the datasetid column to "id", keeping its type and data.
    fields[0].name = QStringLiteral("id");
    renamed.setFields(fields);
    const struct {
        const char *label;
        QByteArray summary;
    } cases[] = {
        {"4,000 random bytes", noiseBytes(4000)},
        {"the stream of another table", RecordStream::write(PackageTables::makeNotesTable())},
        {"a summary whose id column has another name", RecordStream::write(renamed)},
    };
    const MemoryTable a = sampleTable(1, 2);
    PackageTester tester([](QByteArray &) { return false; });
    for (const auto &c : cases) {
        writeRawPackageBytes(path("odd.rcb"), c.summary, {{0, &a}});
        const PackageTester::Result tested = tester.test(path("odd.rcb"));
        EXPECT_FALSE(tested.success) << c.label;
        // The tester must not report any of these summaries as a package.
        EXPECT_NE(tested.outcome, PackageTester::Outcome::Package) << c.label;
        EXPECT_TRUE(tested.errorText.contains("datasetid"))
            << c.label << ": " << tested.errorText.toStdString();

        const ReadBack back = readPackage(path("odd.rcb"));
        EXPECT_FALSE(back.result.ok()) << c.label;
        EXPECT_TRUE(back.result.errorText.contains("datasetid"))
            << c.label << ": " << back.result.errorText.toStdString();
        EXPECT_TRUE(back.dataSets.empty()) << c.label;
    }
}

namespace
{

/// One line per cell of `back` that is not exactly the extreme case written; floats are compared
/// by their bits, so the sign of zero counts unless `zeroSignLost`.
std::string extremeDifferences(const MemoryTable &back, bool zeroSignLost)
{
    const MemoryTable written = test::extremeTable();
    std::string out;
    if (back.fieldCount() != written.fieldCount() || back.rowCount() != 1)
        return "the table's shape changed";
    // Column 0 is skipped, so it never differs.
    for (int c = 1; c < written.fieldCount(); ++c) {
        const std::string name = written.field(c).name.toStdString();
        if (back.field(c).type != written.field(c).type)
            out += name + ": type changed\n";
        else if (storageClass(written.field(c).type) == StorageClass::Float) {
            // Adding +0.0 turns -0.0 into +0.0, so the sign of zero is ignored. Adding -0.0 leaves
            // every value's bits as they were, -0.0 included.
            const double a = written.floatValue(0, c) + (zeroSignLost ? 0.0 : -0.0);
            const double b = back.floatValue(0, c) + (zeroSignLost ? 0.0 : -0.0);
            // Bytes are compared instead of using ==, so -0.0 and 0.0 differ and a NaN equals
            // itself.
            if (std::memcmp(&a, &b, sizeof a) != 0)
                out += name + ": " + QString::number(b, 'g', 17).toStdString() + "\n";
        } else if (written.value(0, c) != back.value(0, c)) {
            out += name + ": " + back.displayText(0, c).toStdString() + "\n";
        }
    }
    return out;
}

} // namespace

// The record stream (summary and notes) keeps every value bit for bit. The table files keep
// every value too, except that a REAL column of SQLite has no negative zero: it reads back as
// 0, which compares equal to it.
TEST_F(PackageIo, ExtremeValuesSurviveTheRecordStreamAndThePackage)
{
    MemoryTable streamed;
    // Write and read go through the record stream alone, outside any package.
    ASSERT_TRUE(RecordStream::read(RecordStream::write(test::extremeTable()), streamed).ok);
    EXPECT_EQ(extremeDifferences(streamed, false), "");

    const MemoryTable table = test::extremeTable();
    std::vector<PackageDataSetInput> inputs(1);
    inputs[0].table = &table;
    PackageWriteOptions options;
    options.outputPath = path("extremes.rcb");
    auto store = TableStore::create();
    ASSERT_TRUE(PackageWriter().write(inputs, options, *store, {}).success);
    const ReadBack back = readPackage(options.outputPath);
    ASSERT_TRUE(back.result.ok()) << back.result.errorText.toStdString();
    ASSERT_EQ(back.dataSets.size(), 1u);
    // The package reads back through a table file, where the sign of zero is not kept.
    EXPECT_EQ(extremeDifferences(back.dataSets[0].table, true), "");
}

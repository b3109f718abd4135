/*
 * Tests TableStore, which keeps each data set as an SQLite table file (name.nx1) in a private
 * temporary folder. createTableFrom writes a file from a MemoryTable, openTable reads one back,
 * and openQuery runs read-only local SQL that reaches the files by bare table name, up to an
 * attach limit. Helpers build a table with one column per storage class, compare tables value by
 * value in display order, and write or re-encode SQLite files directly through the sqlite3 C API
 * to make damaged, hostile or UTF-16 files. Tests call closeAll before replacing a file by hand
 * and openDatabase before reading again.
 */
#include "packages/table_file.h"
#include "packages/table_store.h"

#include "core/date_time_range.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <random>

using namespace rowcrate;

namespace
{

// Returns milliseconds since the epoch for a UTC date and time, at midnight unless a time is
// given.
qint64 msecs(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

/// One column per storage class and the special cases of each.
MemoryTable makeAllTypes()
{
    // Each storage class gets one column, including AutoInc, VarBytes and the three date and time
    // kinds.
    MemoryTable t;
    FieldDef name = FieldDef::of("name", FieldType::String, 40);
    // name is required, so its column is NOT NULL in the file. A test below sets it to NULL to
    // make a write fail.
    name.required = true;
    t.setFields({
        FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc),
        FieldDef::of("small", FieldType::SmallInt),
        FieldDef::of("big", FieldType::LargeInt),
        FieldDef::of("flag", FieldType::Boolean),
        FieldDef::of("amount", FieldType::Currency),
        FieldDef::of("ratio", FieldType::Float),
        name,
        FieldDef::of("memo", FieldType::WideMemo),
        FieldDef::of("day", FieldType::Date),
        FieldDef::of("clock", FieldType::Time),
        FieldDef::of("stamp", FieldType::DateTime),
        FieldDef::of("picture", FieldType::Blob),
        FieldDef::of("raw", FieldType::VarBytes, 16),
    });
    struct Row {
        qint64 small, big;
        bool flag;
        double amount, ratio;
        const char16_t *name, *memo;
        qint64 day, clock, stamp;
        QByteArray picture;
    };
    // Row 1 takes the low extremes: a leap day, 13:05:09.007 as milliseconds of the day (13 *
    // 3600000 + 5 * 60000 + 9000 + 7 = 47109007), the last millisecond of 1999, bytes with NUL and
    // 0xff, and a memo with a byte order mark, a line break and an emoji. Row 2 takes the high
    // extremes with empty texts and an empty blob. Row 3 holds values just outside the date and
    // time ranges, the smallest subnormal double, both quote kinds and a 70000-byte blob.
    const Row rows[] = {
        {-32768, std::numeric_limits<qint64>::min(), true, 12.34, 0.1, u"Zoë",
         u"\uFEFFline1\nline2 \U0001F600", msecs(2024, 2, 29), 13 * 3600000 + 5 * 60000 + 9000 + 7,
         msecs(1999, 12, 31, 23, 59, 59, 999), QByteArray("\x00\x01\xff", 3)},
        {32767, std::numeric_limits<qint64>::max(), false, -0.5, 1e308, u"", u"", msecs(1, 1, 1), 0,
         msecs(9999, 12, 31, 23, 59, 59, 999), QByteArray("")},
        // Outside the text range: kept as integers.
        {0, 0, false, 0, 5e-324, u"a\"b'c", u"x", msecs(1, 1, 1) - 86400000, 86400000 + 1,
         msecs(1, 1, 1) - 1, QByteArray(70000, 'z')},
    };
    for (const Row &r : rows) {
        const qsizetype i = t.appendRow();
        t.setInt(i, 1, r.small);
        t.setInt(i, 2, r.big);
        t.setBool(i, 3, r.flag);
        t.setFloat(i, 4, r.amount);
        t.setFloat(i, 5, r.ratio);
        t.setText(i, 6, r.name);
        t.setText(i, 7, r.memo);
        t.setDateTimeMsecs(i, 8, r.day);
        t.setDateTimeMsecs(i, 9, r.clock);
        t.setDateTimeMsecs(i, 10, r.stamp);
        t.setBytes(i, 11, r.picture);
        // raw gets the same bytes in every row, though the round trip expects it to come back
        // NULL.
        t.setBytes(i, 12, QByteArray("gone"));
    }
    // A row of NULLs (but the required name and the AutoInc key).
    const qsizetype i = t.appendRow();
    t.setText(i, 6, u"nulls");
    return t;
}

// Row p of actual is compared with row expected.rowAt(p), so expected may be sorted and actual
// must follow its display order. Each value is read with the getter of its column's storage class,
// and integers, dates and times take the default branch.
void expectSameValues(const MemoryTable &expected, const MemoryTable &actual)
{
    ASSERT_EQ(actual.rowCount(), expected.rowCount());
    for (qsizetype p = 0; p < expected.rowCount(); ++p) {
        const qsizetype e = expected.rowAt(p);
        for (int c = 0; c < expected.fieldCount(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << p << " column " << c);
            // An ASSERT here ends the comparison at the first NULL mismatch.
            ASSERT_EQ(actual.isNull(p, c), expected.isNull(e, c));
            switch (storageClass(expected.field(c).type)) {
            case StorageClass::Float:
                EXPECT_EQ(actual.floatValue(p, c), expected.floatValue(e, c)); // bit-exact
                break;
            case StorageClass::Text:
                EXPECT_EQ(actual.textValue(p, c).toString(), expected.textValue(e, c).toString());
                break;
            case StorageClass::Bytes:
                EXPECT_EQ(actual.bytesValue(p, c), expected.bytesValue(e, c));
                break;
            default:
                EXPECT_EQ(actual.intValue(p, c), expected.intValue(e, c));
            }
        }
    }
}

// sqlite3_exec runs every ';'-separated statement in sql and prints the message it allocates on
// failure. A failed ASSERT only returns from exec, so the caller carries on.
void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
}

/// Writes an SQLite file made by hand (for hostile layouts).
void writeDatabase(const QString &path, const char *sql)
{
    // The old file is removed so that sqlite3_open creates a new, empty database.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    exec(db, sql);
    sqlite3_close(db);
}

/// Copies an SQLite file into a fresh one stored in that text encoding
/// ("UTF-16le", "UTF-16be"): same schema, rows, application id and version.
void copyWithEncoding(const QString &from, const QString &to, const char *encoding)
{
    // The target is removed first, so the copy starts from an empty database.
    QFile::remove(to);
    sqlite3 *src = nullptr;
    sqlite3 *dst = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(from).constData(), &src), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(QFile::encodeName(to).constData(), &dst), SQLITE_OK);
    // The encoding is set while the new database is still empty, since SQLite takes an encoding
    // only before the database is created.
    exec(dst, QByteArray("PRAGMA encoding = '").append(encoding).append("'").constData());
    // The application id and user_version are read from the source and written as numbers, so the
    // copy carries the same header values.
    for (const char *pragma : {"application_id", "user_version"}) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(src, QByteArray("PRAGMA ").append(pragma).constData(), -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        exec(dst, QByteArray("PRAGMA ")
                      .append(pragma)
                      .append('=')
                      .append(QByteArray::number(sqlite3_column_int64(s, 0)))
                      .constData());
        sqlite3_finalize(s);
    }
    sqlite3_stmt *schema = nullptr;
    // Entries with no sql, the automatic indexes, are skipped. Ordering by type = 'index' puts
    // tables first, so each table is created and filled before its indexes are built.
    sqlite3_prepare_v2(src,
                       "SELECT name, sql, type FROM sqlite_schema WHERE sql IS NOT NULL "
                       "ORDER BY type = 'index'",
                       -1, &schema, nullptr);
    while (sqlite3_step(schema) == SQLITE_ROW) {
        const QByteArray name = reinterpret_cast<const char *>(sqlite3_column_text(schema, 0));
        exec(dst, reinterpret_cast<const char *>(sqlite3_column_text(schema, 1)));
        if (QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(schema, 2))) != "table")
            continue;
        sqlite3_stmt *rows = nullptr;
        // Rows are copied by binding each source column value to one placeholder. SQLite converts
        // text into the destination's encoding as it stores it.
        sqlite3_prepare_v2(src, "SELECT * FROM \"" + name + "\"", -1, &rows, nullptr);
        const int columns = sqlite3_column_count(rows);
        // One placeholder per column, so three columns give VALUES (?,?,?).
        QByteArray insert = "INSERT INTO \"" + name + "\" VALUES (?";
        for (int c = 1; c < columns; ++c)
            insert += ",?";
        sqlite3_stmt *put = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(dst, insert + ")", -1, &put, nullptr), SQLITE_OK);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                sqlite3_bind_value(put, c + 1, sqlite3_column_value(rows, c));
            ASSERT_EQ(sqlite3_step(put), SQLITE_DONE);
            sqlite3_reset(put);
        }
        sqlite3_finalize(put);
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(schema);
    sqlite3_close(src);
    sqlite3_close(dst);
}

// Each row has id r, v = tag * 1000 + r and label "t<tag>r<r>". For example, numbered(5, 3) ends
// with 4, 3004, "t3r4".
MemoryTable numbered(int rows, int tag)
{
    MemoryTable t;
    t.setFields({FieldDef::of("id", FieldType::Integer), FieldDef::of("v", FieldType::Integer),
                 FieldDef::of("label", FieldType::String, 20)});
    for (int r = 0; r < rows; ++r) {
        const qsizetype i = t.appendRow();
        t.setInt(i, 0, r);
        t.setInt(i, 1, tag * 1000 + r);
        t.setText(i, 2, QStringLiteral("t%1r%2").arg(tag).arg(r));
    }
    return t;
}

} // namespace

// Checks the private folder made by create and its removal when the store is destroyed.
TEST(TableStore, CreateMakesPrivateGuidFolderAndDestroyRemovesIt)
{
    QString folder;
    {
        auto store = TableStore::create();
        ASSERT_TRUE(store);
        folder = store->tableFolder();
        const QFileInfo info(folder);
        EXPECT_TRUE(info.isDir());
        // The folder sits directly in the system temporary folder, named by an uppercase GUID in
        // braces.
        EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")
                        .match(info.fileName())
                        .hasMatch())
            << info.fileName().toStdString();
        // Group and other users get no permission bits, while the owner can read, write and
        // search.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        EXPECT_EQ(info.permissions() & others, QFile::Permissions());
        EXPECT_TRUE(
            info.permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(store->createTableFrom("ds1", numbered(3, 1)));
        store->closeAll();
        // After closeAll the folder holds only the table file, with no journal or other side
        // files.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"ds1.nx1"})
            << "a closed store leaves only its table files";
    }
    // Destroying the store at the closing brace removed the folder and its file.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A full round trip of the all-types table through a file, read back after the store reopens its
// database.
TEST(TableStore, RoundTripKeepsFieldsValuesAndOrder)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    MemoryTable source = makeAllTypes();
    source.sort(1, false); // rows go in display order
    // The result tests as a bool and carries errorText on failure.
    const auto created = store->createTableFrom("ds1", source);
    ASSERT_TRUE(created) << created.errorText.toStdString();
    store->closeAll();
    ASSERT_TRUE(store->openDatabase());

    MemoryTable read;
    const auto opened = store->openTable("ds1", read);
    ASSERT_TRUE(opened) << opened.errorText.toStdString();
    ASSERT_EQ(read.fieldCount(), source.fieldCount());
    for (int c = 0; c < source.fieldCount(); ++c) {
        FieldDef expected = source.field(c);
        // A VarBytes field comes back as a String of size 1, so the expected definition is changed
        // before comparing.
        if (expected.type == FieldType::VarBytes) {
            expected.type = FieldType::String;
            expected.size = 1;
        }
        EXPECT_EQ(read.field(c).name, expected.name);
        EXPECT_EQ(read.field(c).type, expected.type) << c;
        EXPECT_EQ(read.field(c).size, expected.size) << c;
        EXPECT_EQ(read.field(c).required, expected.required) << c;
    }
    const int raw = read.fieldIndex(u"raw");
    for (qsizetype p = 0; p < read.rowCount(); ++p)
        EXPECT_TRUE(read.isNull(p, raw)) << "VarBytes values are not stored";
    // Every other column holds the same values, rows in display order.
    MemoryTable trimmed;
    // The expectation drops raw and copies the other values in display order through rowAt. Its
    // row p then matches row p of what was read.
    std::vector<FieldDef> fields = source.fields();
    fields.erase(fields.begin() + raw);
    trimmed.setFields(fields);
    for (qsizetype p = 0; p < source.rowCount(); ++p) {
        const qsizetype i = trimmed.appendRow();
        for (int c = 0; c < trimmed.fieldCount(); ++c)
            trimmed.copyValue(i, c, source, source.rowAt(p), c);
    }
    expectSameValues(trimmed, read);
}

// Reads a written file with plain SQLite opened read-only. The table inside has the data-set name,
// small is an SQLite integer, dates are text, raw is NULL and name is UTF-8.
TEST(TableStore, FileIsReadableWithPlainSqlite)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->createTableFrom("ds2", makeAllTypes()));
    store->closeAll();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(store->tablePath("ds2")).constData(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT typeof(small), day, clock, stamp, typeof(raw), name "
                                 "FROM ds2 ORDER BY rowid",
                                 -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "integer");
    // Dates are stored as YYYY-MM-DD, times as HH:MM:SS.mmm, and date-times as the two joined by a
    // space. Plain SQL therefore compares them as text.
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)), "2024-02-29");
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)), "13:05:09.007");
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(s, 3)),
                 "1999-12-31 23:59:59.999");
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(s, 4)), "null");
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(s, 5)), "Zoë");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST(TableStore, LocalSqlReachesEveryTableByBareName)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    // Twenty-five tables, one file each: more than the attach limit of 10.
    for (int n = 1; n <= 25; ++n)
        ASSERT_TRUE(store->createTableFrom(QStringLiteral("ds%1").arg(n), numbered(5, n)));
    store->closeAll();
    ASSERT_TRUE(store->openDatabase());
    ASSERT_EQ(store->attachLimit(), 10);

    MemoryTable result;
    // The query names ds25 and DS3, matched ignoring case. Ids 3 and 4 give 25003 and 3003, then
    // label t3r4.
    auto r = store->openQuery("SELECT a.v, b.v, b.label FROM ds25 a JOIN DS3 b ON a.id = b.id "
                              "WHERE a.id >= 3 ORDER BY a.id",
                              result);
    ASSERT_TRUE(r) << r.errorText.toStdString();
    ASSERT_EQ(result.rowCount(), 2);
    EXPECT_EQ(result.intValue(0, 0), 25003);
    EXPECT_EQ(result.intValue(0, 1), 3003);
    EXPECT_EQ(result.textValue(1, 2).toString(), "t3r4");
    // Stored field types survive; repeated names become unique.
    EXPECT_EQ(result.field(0).type, FieldType::Integer);
    // Both v columns keep the name v, so the second becomes v_1.
    EXPECT_EQ(result.field(1).name, "v_1");
    EXPECT_EQ(result.field(2).type, FieldType::String);
    EXPECT_EQ(result.field(2).size, 20);

    // Twelve tables one after another: older attachments make room.
    for (int round = 0; round < 2; ++round) {
        for (int n = 1; n <= 12; ++n) {
            r = store->openQuery(QStringLiteral("SELECT sum(v), count(*) FROM ds%1").arg(n),
                                 result);
            ASSERT_TRUE(r) << n << ": " << r.errorText.toStdString();
            // sum(v) over five rows is 5 * n * 1000 + (0 + 1 + 2 + 3 + 4). For ds12 that is 60010,
            // and the sum comes back as LargeInt.
            EXPECT_EQ(result.intValue(0, 0), 5 * n * 1000 + 10) << n;
            EXPECT_EQ(result.field(0).type, FieldType::LargeInt);
        }
    }
    // Ten at once work; eleven name the limit.
    QString ten = "SELECT count(*) FROM ds1";
    // ds1 is joined with ds12 to ds20 (n + 10 for n from 2 to 10), ten tables in all. Each has ids
    // 0 to 4, so the count is 5.
    for (int n = 2; n <= 10; ++n)
        ten += QStringLiteral(" JOIN ds%1 USING (id)").arg(n + 10);
    r = store->openQuery(ten, result);
    ASSERT_TRUE(r) << r.errorText.toStdString();
    EXPECT_EQ(result.intValue(0, 0), 5);
    // Adding ds2 makes eleven tables. The query fails, names the limit and leaves the result with
    // no fields.
    r = store->openQuery(ten + " JOIN ds2 USING (id)", result);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.errorText.contains("at most 10 tables")) << r.errorText.toStdString();
    EXPECT_EQ(result.fieldCount(), 0);

    r = store->openQuery("SELECT * FROM ds99", result);
    EXPECT_FALSE(r);
    // A data set with no file gives SQLite's own message.
    EXPECT_EQ(r.errorText, "no such table: ds99");
}

// Result columns take their type from the stored field where one exists, and otherwise from the
// values.
TEST(TableStore, QueryResultTypesFollowValues)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->createTableFrom("ds1", makeAllTypes()));
    MemoryTable result;
    auto r = store->openQuery(
        "SELECT day, stamp, raw, ratio * 2 AS twice, name || '!' AS shout, "
        "CASE WHEN small > 0 THEN 1 ELSE 'x' END AS mixed, max(stamp) OVER () AS latest "
        "FROM ds1 WHERE SQLROWSUNIQUEIDENTIFIER <= 2 ORDER BY SQLROWSUNIQUEIDENTIFIER",
        result);
    ASSERT_TRUE(r) << r.errorText.toStdString();
    // day and stamp keep the Date and DateTime types of their stored fields.
    EXPECT_EQ(result.field(0).type, FieldType::Date);
    EXPECT_EQ(result.dateTimeMsecs(0, 0), msecs(2024, 2, 29));
    EXPECT_EQ(result.field(1).type, FieldType::DateTime);
    EXPECT_EQ(result.dateTimeMsecs(1, 1), msecs(9999, 12, 31, 23, 59, 59, 999));
    // raw is NULL in every row, so its column is typed String.
    EXPECT_EQ(result.field(2).type, FieldType::String);
    EXPECT_EQ(result.field(3).type, FieldType::Float);
    // ratio in the first row is 0.1, and doubling it gives exactly 0.2.
    EXPECT_EQ(result.floatValue(0, 3), 0.2);
    EXPECT_EQ(result.field(4).type, FieldType::String);
    // name || '!' gives "Zoë!" and "!". The size 4 matches the four characters of "Zoë!", one
    // fewer than its bytes in UTF-8.
    EXPECT_EQ(result.field(4).size, 4);
    EXPECT_EQ(result.field(5).type, FieldType::String);
    // mixed is 'x' for the first row (small -32768) and 1 for the second (32767). With text and an
    // integer in one column the type is String, so 1 reads as "1".
    EXPECT_EQ(result.textValue(1, 5).toString(), "1");
    EXPECT_EQ(result.textValue(0, 5).toString(), "x");
    EXPECT_EQ(result.field(6).type, FieldType::String) << "an expression without a declared type";

    // Date texts sort in time order, also across the ranges of the text form.
    r = store->openQuery("SELECT stamp FROM ds1 WHERE stamp IS NOT NULL ORDER BY stamp", result);
    ASSERT_TRUE(r) << r.errorText.toStdString();
    ASSERT_EQ(result.rowCount(), 3);
    EXPECT_EQ(result.field(0).type, FieldType::DateTime);
    EXPECT_LT(result.dateTimeMsecs(0, 0), result.dateTimeMsecs(1, 0));
    EXPECT_LT(result.dateTimeMsecs(1, 0), result.dateTimeMsecs(2, 0));
}

TEST(TableStore, LocalSqlCannotChangeTablesOrAttach)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->createTableFrom("ds1", numbered(3, 1)));
    // The file's bytes are kept so that, after the refusals, the file can be shown unchanged.
    const QByteArray before = [&] {
        QFile f(store->tablePath("ds1"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    MemoryTable result;
    // Each statement would change ds1, the schema or the attachments. The last hides a DELETE
    // behind a SELECT in one string.
    const char *refused[] = {"DELETE FROM ds1",
                             "UPDATE ds1 SET v = 0",
                             "INSERT INTO ds1 VALUES (9, 9, 'x')",
                             "DROP TABLE ds1",
                             "CREATE TABLE ds1.extra (x)",
                             "ATTACH DATABASE ':memory:' AS other",
                             "SELECT 1; DELETE FROM ds1"};
    ASSERT_TRUE(store->openQuery("SELECT count(*) FROM ds1", result)); // attached first
    for (const char *sql : refused) {
        const auto r = store->openQuery(sql, result);
        EXPECT_FALSE(r) << sql;
        EXPECT_FALSE(r.errorText.isEmpty()) << sql;
    }
    // After every refusal, ds1 is still attached and holds its three rows.
    ASSERT_TRUE(store->openQuery("SELECT count(*) FROM ds1", result));
    EXPECT_EQ(result.intValue(0, 0), 3);
    QFile f(store->tablePath("ds1"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The table file is byte for byte the same as before.
    EXPECT_EQ(f.readAll(), before);
}

// Refused statements each get one error naming their kind, and the reading statements below still
// run.
TEST(TableStore, LocalSqlOnlyReads)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->createTableFrom("ds1", numbered(50, 1)));
    ASSERT_TRUE(store->createTableFrom("ds2", numbered(5, 2)));
    // A folder outside the store gives VACUUM INTO and ATTACH a real target, whose absence is
    // checked afterwards.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString escaped = outside.filePath("escaped.db");
    MemoryTable result;
    const struct {
        QString sql;
        const char *what;
    } refused[] = {
        {"VACUUM INTO '" + escaped + "'", "VACUUM"},
        {"/* a comment */ vacuum", "VACUUM"},
        {"-- a comment\nanalyze", "ANALYZE"},
        {"ATTACH DATABASE '" + escaped + "' AS other", "ATTACH"},
        {"DETACH DATABASE ds1", "DETACH"},
        {"PRAGMA user_version = 5", "PRAGMA user_version"},
        {"PRAGMA writable_schema = ON", "PRAGMA writable_schema"},
        {"PRAGMA temp_store_directory = '/tmp'", "PRAGMA temp_store_directory"},
        {"PRAGMA shrink_memory", "PRAGMA shrink_memory"},
        {"SELECT * FROM pragma_journal_mode", "PRAGMA journal_mode"},
        {"CREATE TEMP TABLE t(a)", "CREATE"},
        {"CREATE TEMP VIEW v AS SELECT 1", "CREATE"},
        {"WITH x AS (SELECT 1) INSERT INTO ds1 SELECT 1, 2, 3 FROM x", "INSERT"},
        {"INSERT INTO ds1 VALUES (9, 9, 'x')", "INSERT"},
        {"UPDATE ds1 SET v = 0", "UPDATE"},
        {"DELETE FROM ds2", "DELETE"},
        {"DROP TABLE ds1", "DROP"},
        {"ALTER TABLE ds1 RENAME TO ds9", "ALTER"},
        {"BEGIN", "BEGIN"},
        {"SAVEPOINT s", "SAVEPOINT"},
        {"ANALYZE", "ANALYZE"},
        {"REINDEX", "REINDEX"},
        {"EXPLAIN DELETE FROM ds1", "DELETE"},
    };
    for (const auto &c : refused) {
        const auto r = store->openQuery(c.sql, result);
        EXPECT_FALSE(r) << c.sql.toStdString();
        EXPECT_EQ(r.errorText.toStdString(),
                  QStringLiteral("Local SQL only reads the data sets: %1 is not allowed.")
                      .arg(c.what)
                      .toStdString())
            << c.sql.toStdString();
        // A refused query leaves the result with no fields.
        EXPECT_EQ(result.fieldCount(), 0);
    }
    EXPECT_FALSE(QFile::exists(escaped)) << "nothing is written outside the table folder";
    // The folder holds only the two table files.
    EXPECT_EQ(QDir(store->tableFolder()).entryList(QDir::Files),
              (QStringList{"ds1.nx1", "ds2.nx1"}));

    // What reading statements need still works: sorting and grouping through the engine's own
    // temporary b-trees, window functions, recursive CTEs, subqueries and the schema.
    const struct {
        const char *sql;
        const char *first;
        qsizetype rows;
    } allowed[] = {
        {"SELECT DISTINCT label FROM ds1 ORDER BY label DESC", "t1r9", 50},
        {"SELECT v % 7 AS k, count(*) FROM ds1 GROUP BY k ORDER BY 2 DESC, 1", "6", 7},
        {"SELECT sum(v) OVER (ORDER BY id) FROM ds1 ORDER BY id DESC LIMIT 1", "51225", 1},
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
         "SELECT max(i) FROM n",
         "1000", 1},
        {"SELECT a.label FROM ds1 a WHERE a.id IN (SELECT id FROM ds2) ORDER BY random() LIMIT 1",
         nullptr, 1},
        {"SELECT name FROM pragma_table_info('ds1') ORDER BY cid", "id", 3},
        {"PRAGMA table_info(ds2)", "0", 3},
        {"PRAGMA ds1.index_list(ds1)", nullptr, 0},
        {"PRAGMA user_version", "0", 1},
        {"PRAGMA quick_check", "ok", 1},
        {"SELECT count(*) FROM sqlite_master", "0", 1},
        {"EXPLAIN QUERY PLAN SELECT * FROM ds1 ORDER BY label", nullptr, 2},
        {"VALUES (1), (2)", "1", 2},
    };
    // Labels sort as text, so "t1r9" leads "t1r49". v runs from 1000 to 1049 and 1000 % 7 = 6, so
    // k = 6 gets 8 of the 50 rows (1000 and 1049) and comes first. The running sum ends at 50 *
    // 1000 + 1225 = 51225. sqlite_master counts 0, and a null first value leaves the first cell
    // unchecked.
    for (const auto &c : allowed) {
        const auto r = store->openQuery(QString::fromLatin1(c.sql), result);
        ASSERT_TRUE(r) << c.sql << ": " << r.errorText.toStdString();
        EXPECT_EQ(result.rowCount(), c.rows) << c.sql;
        if (c.first) {
            // displayText gives the cell as shown, so numbers are compared as their text.
            EXPECT_EQ(result.displayText(0, 0), QString::fromLatin1(c.first)) << c.sql;
        }
    }
}

// Bad files under one data-set name fail with text, while the healthy table beside them keeps
// working.
TEST(TableStore, HostileOrDamagedFilesGiveErrors)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    // 2000 rows make ds1 span many pages, and its bytes are the base for the truncated and damaged
    // cases.
    ASSERT_TRUE(store->createTableFrom("ds1", numbered(2000, 1)));
    QFile good(store->tablePath("ds1"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray valid = good.readAll();
    const QString path = store->tablePath("ds2");

    auto writeBytes = [&](const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    struct Case {
        const char *what;
        std::function<void()> make;
    };
    QByteArray flipped = valid;
    // Offsets step by 4096, starting at the second page.
    for (qsizetype page = 4096; page < flipped.size(); page += 4096)
        flipped[page] = '\x55'; // every b-tree page gets an impossible page type
    // The cases cover bytes that are no database, an empty and a truncated file, and damaged
    // pages. They also cover a view or virtual table under the data-set name, a trigger on it, and
    // a file that also holds a table named ds1.
    const Case cases[] = {
        {"not a database", [&] { writeBytes("hello, world\n"); }},
        {"empty file", [&] { writeBytes(QByteArray()); }},
        {"truncated", [&] { writeBytes(valid.left(valid.size() / 3)); }},
        {"damaged pages", [&] { writeBytes(flipped); }},
        {"view",
         [&] { writeDatabase(path, "CREATE TABLE t(a); CREATE VIEW ds2 AS SELECT a FROM t;"); }},
        {"trigger",
         [&] {
             writeDatabase(
                 path,
                 "CREATE TABLE ds2(a); CREATE TABLE log(x);"
                 "CREATE TRIGGER tr AFTER INSERT ON ds2 BEGIN INSERT INTO log VALUES (1); END;");
         }},
        {"virtual table", [&] { writeDatabase(path, "CREATE VIRTUAL TABLE ds2 USING fts5(a);"); }},
        {"shadowing table",
         [&] { writeDatabase(path, "CREATE TABLE ds2(a); CREATE TABLE ds1(a);"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The store lets go of its files before ds2 is rewritten, then opens its database again.
        store->closeAll();
        c.make();
        ASSERT_TRUE(store->openDatabase());
        MemoryTable table;
        const auto opened = store->openTable("ds2", table);
        EXPECT_FALSE(opened);
        // A failed open names the table first and leaves the table with no fields.
        EXPECT_TRUE(opened.errorText.startsWith("Table ds2: ")) << opened.errorText.toStdString();
        EXPECT_EQ(table.fieldCount(), 0);
        const auto queried = store->openQuery("SELECT * FROM ds2", table);
        EXPECT_FALSE(queried);
        EXPECT_FALSE(queried.errorText.isEmpty());
        // The healthy table next to it still works.
        ASSERT_TRUE(store->openQuery("SELECT count(*) FROM ds1", table));
        EXPECT_EQ(table.intValue(0, 0), 2000);
    }
}

/// The statements that make a table file as ours are (format version, field list) whose
/// table ds2 has the columns a (LargeInt) and b (WideMemo, or Blob), then `rest`.
QByteArray tableFileScript(const char *createDs2, const char *rest, const char *bType = "39")
{
    // Sets the application id and user_version used for the store's files. rowcrate_fields then
    // gives position, name, type code, type name, size and required for columns a and b, followed
    // by the given ds2 statement and the rest. bType changes only b's type code.
    return QByteArray("PRAGMA application_id=1380144194; PRAGMA user_version=1;"
                      "CREATE TABLE rowcrate_fields (position INTEGER PRIMARY KEY, name TEXT NOT "
                      "NULL, type_code INTEGER NOT NULL, type_name TEXT NOT NULL, size INTEGER NOT "
                      "NULL, required INTEGER NOT NULL);"
                      "INSERT INTO rowcrate_fields VALUES (0, 'a', 25, 'LargeInt', 0, 0), "
                      "(1, 'b', ") +
           bType + ", 'x', 0, 0);" + createDs2 + ";" + rest;
}

// A table file is data. What the engine would compute while reading it (generated columns,
// defaults standing in for short rows), expressions in its schema, and values or tables larger
// than the file can honestly hold are refused before a row is read; the file that only
// computes would otherwise cost gigabytes and minutes (printf over 20 rows).
TEST(TableStore, TablesThatComputeOrHoldMoreThanTheirFileAreRefused)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    // Each case writes ds2 by hand at this path.
    const QString path = store->tablePath("ds2");
    // The engine parses every schema entry before the first statement, in time growing with
    // their square: 60,000 indexes in an 870 KB package took 80 s.
    QByteArray manyIndexes;
    // i runs from 0 to kMaxSchemaEntries inclusive, so there is one index more than the limit
    // before the tables are even counted.
    for (int i = 0; i <= TableFile::kMaxSchemaEntries; ++i)
        manyIndexes += "CREATE INDEX i" + QByteArray::number(i) + " ON ds2(a);";
    // Declares c2 to c1999 after a and b, 2000 columns in all. rowcrate_fields lists the same 1998
    // extra fields.
    QByteArray manyColumns = "CREATE TABLE ds2(a INTEGER, b TEXT";
    QByteArray manyFields = "INSERT INTO rowcrate_fields VALUES ";
    for (int c = 2; c < 2000; ++c) {
        manyColumns += QByteArray(", c") + QByteArray::number(c);
        manyFields += QByteArray(c > 2 ? "," : "") + "(" + QByteArray::number(c) + ", 'c" +
                      QByteArray::number(c) + "', 24, 'WideString', 0, 0)";
    }
    struct Case {
        const char *what;
        QByteArray script;
        const char *refusal;
        bool attachRefused; ///< local SQL refuses the file too
    };
    // Cases: generated columns, virtual or stored, and one in rowcrate_fields itself; a default
    // added after rows were stored; and indexes on an expression or with a WHERE clause. Also:
    // 5000 two-value rows whose schema writable_schema rewrites to declare 2000 columns, more
    // schema entries than allowed, and a value of 64 MiB plus one byte. Only in the short-rows
    // case is local SQL not checked.
    const Case cases[] = {
        {"generated column",
         tableFileScript("CREATE TABLE ds2(a INTEGER, b TEXT GENERATED ALWAYS AS "
                         "(printf('%.*c', a, 'x')) VIRTUAL)",
                         "INSERT INTO ds2(a) VALUES (3), (5);"),
         "The column b of ds2 is computed, not stored.", true},
        {"stored generated column",
         tableFileScript("CREATE TABLE ds2(a INTEGER, b TEXT AS (hex(a)) STORED)",
                         "INSERT INTO ds2(a) VALUES (3);"),
         "The column b of ds2 is computed, not stored.", true},
        {"generated column in the field list",
         QByteArray("PRAGMA application_id=1380144194; PRAGMA user_version=1;"
                    "CREATE TABLE rowcrate_fields (position INTEGER PRIMARY KEY, name TEXT AS "
                    "(CASE position WHEN 0 THEN 'a' ELSE 'b' END), type_code INTEGER NOT NULL, "
                    "type_name TEXT NOT NULL, size INTEGER NOT NULL, required INTEGER NOT NULL);"
                    "INSERT INTO rowcrate_fields VALUES (0, 25, 'LargeInt', 0, 0), "
                    "(1, 39, 'WideMemo', 0, 0); CREATE TABLE ds2(a INTEGER, b TEXT);"),
         "The column name of rowcrate_fields is computed, not stored.", true},
        {"default standing in for short rows",
         tableFileScript("CREATE TABLE ds2(a INTEGER)",
                         "INSERT INTO ds2 VALUES (1), (2);"
                         "ALTER TABLE ds2 ADD COLUMN b TEXT DEFAULT 'never stored';"),
         "The column b of ds2 has a default value.", true},
        {"index on an expression",
         tableFileScript("CREATE TABLE ds2(a INTEGER, b TEXT)",
                         "INSERT INTO ds2 VALUES (1, 'x'); CREATE INDEX i ON ds2(length(b));"),
         "The index i of ds2 is built on an expression.", true},
        {"index with a WHERE clause",
         tableFileScript("CREATE TABLE ds2(a INTEGER, b TEXT)",
                         "INSERT INTO ds2 VALUES (1, 'x'); CREATE INDEX i ON ds2(a) WHERE a > 0;"),
         "The index i of ds2 has a WHERE clause.", true},
        {"rows shorter than their 2000 columns",
         QByteArray("PRAGMA application_id=1380144194; PRAGMA user_version=1;"
                    "CREATE TABLE rowcrate_fields (position INTEGER PRIMARY KEY, name TEXT NOT "
                    "NULL, type_code INTEGER NOT NULL, type_name TEXT NOT NULL, size INTEGER NOT "
                    "NULL, required INTEGER NOT NULL);"
                    "INSERT INTO rowcrate_fields VALUES (0, 'a', 25, 'LargeInt', 0, 0), "
                    "(1, 'b', 39, 'WideMemo', 0, 0);") +
             manyFields +
             ";CREATE TABLE ds2(a INTEGER, b TEXT);"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
             "INSERT INTO ds2(a) SELECT i FROM n;"
             "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql='" +
             manyColumns + ")' WHERE name='ds2';",
         "The table file of ds2 is damaged: 5000 rows of 2000 columns cannot fit in its", false},
        {"1,001 indexes",
         tableFileScript("CREATE TABLE ds2(a INTEGER, b TEXT)", manyIndexes.constData()),
         "The table file holds more than 1000 tables and indexes.", true},
        {"value above 64 MB",
         tableFileScript("CREATE TABLE ds2(a INTEGER, b BLOB)",
                         "INSERT INTO ds2 VALUES (1, zeroblob(64 * 1024 * 1024 + 1));", "15"),
         "Row 1 of ds2 is larger than 64 MB, the most a table file can hold.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        store->closeAll();
        // writeDatabase runs the whole script as one sqlite3_exec, including the writable_schema
        // edit.
        writeDatabase(path, c.script.constData());
        ASSERT_TRUE(store->openDatabase());
        MemoryTable table;
        const auto opened = store->openTable("ds2", table);
        EXPECT_FALSE(opened);
        // Each refusal is named after the table prefix, and the table keeps no fields.
        EXPECT_TRUE(opened.errorText.startsWith(QStringLiteral("Table ds2: ") + c.refusal))
            << opened.errorText.toStdString();
        EXPECT_EQ(table.fieldCount(), 0);
        if (c.attachRefused) {
            EXPECT_FALSE(store->openQuery("SELECT * FROM ds2", table));
        }
    }
    // The hand-made file is removed at the end.
    QFile::remove(path);
}

// The 64 MB a value may take is also what the writer accepts, so no package carries a value
// its readers refuse.
TEST(TableStore, AValueAboveTheLimitIsNotWritten)
{
    // Checks that createTableFrom refuses a value larger than 64 MiB and leaves no file behind.
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    MemoryTable table;
    table.setFields({FieldDef::of("id", FieldType::Integer), FieldDef::of("pic", FieldType::Blob)});
    table.setInt(table.appendRow(), 0, 1);
    const qsizetype big = table.appendRow();
    // 64 MiB plus one byte, in the second row.
    table.setBytes(big, 1, QByteArray(64 * 1024 * 1024 + 1, '\0'));
    const auto written = store->createTableFrom("ds1", table);
    // The write fails because of the data, not storage. The error names row 2, counted from 1, and
    // the column.
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.storageFailed) << "the data, not the disk";
    EXPECT_EQ(written.errorText,
              "Row 2 holds a value larger than 64 MB in column pic, the most a table file can "
              "hold.");
    EXPECT_FALSE(QFile::exists(store->tablePath("ds1")));
}

// Rows of big values are reported by the bytes read, so a stop is seen within a few MB of work
// rather than after 65,536 rows.
TEST(TableStore, WideRowsReportProgressByTheBytesRead)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    MemoryTable wide;
    wide.setFields({FieldDef::of("pic", FieldType::Blob)});
    // 24 rows of 1 MiB each, every byte of a row set to its row number.
    for (int r = 0; r < 24; ++r)
        wide.setBytes(wide.appendRow(), 0, QByteArray(1 << 20, char(r)));
    ASSERT_TRUE(store->createTableFrom("ds1", wide));
    MemoryTable table;
    std::vector<qint64> seen;
    ASSERT_TRUE(store->openTable("ds1", table, [&](qint64 rows) {
        seen.push_back(rows);
        return true;
    }));
    // Progress is reported after 16 rows, about 16 MiB, and once more with the total of 24, not
    // after a fixed count of rows.
    EXPECT_EQ(seen, (std::vector<qint64>{16, 24}));

    // A callback returning false stops the read with this error and leaves the table empty.
    const auto stopped = store->openTable("ds1", table, [](qint64) { return false; });
    EXPECT_FALSE(stopped);
    EXPECT_EQ(stopped.errorText, "Table ds1: Reading ds1 was cancelled.");
    EXPECT_EQ(table.rowCount(), 0);
}

TEST(TableStore, RandomCorruptionNeverCrashesOrHangs)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    MemoryTable source = makeAllTypes();
    // 300 extra rows with names of different lengths and growing big values make the file span
    // many pages.
    for (int i = 0; i < 300; ++i) {
        const qsizetype r = source.appendRow();
        source.setText(r, 6, QStringLiteral("row %1 ").repeated(i % 40 + 1));
        source.setInt(r, 2, i * 7919);
    }
    ASSERT_TRUE(store->createTableFrom("ds1", source));
    QFile file(store->tablePath("ds1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray valid = file.readAll();
    file.close();

    // A fixed seed makes the same damage in every run.
    std::mt19937 random(20240229);
    int failures = 0;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < 120; ++round) {
        QByteArray damaged = valid;
        // Offsets start at 100, past SQLite's 100-byte file header, so the flips land in the
        // pages. Each round flips 1 to 8 bits (1 + round % 8).
        std::uniform_int_distribution<qsizetype> at(100, damaged.size() - 1);
        for (int flips = 0; flips < 1 + round % 8; ++flips)
            damaged[at(random)] ^= static_cast<char>(1 << (random() % 8));
        store->closeAll();
        QFile out(store->tablePath("ds1"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        ASSERT_TRUE(store->openDatabase());
        MemoryTable table;
        const auto opened = store->openTable("ds1", table);
        // A read may succeed on damage it does not notice, but then it must have every field. A
        // failure must carry text.
        if (opened) {
            EXPECT_EQ(table.fieldCount(), source.fieldCount());
        } else {
            EXPECT_FALSE(opened.errorText.isEmpty());
        }
        failures += opened ? 0 : 1;
        const auto queried =
            store->openQuery("SELECT name, count(*) FROM ds1 GROUP BY name", table);
        if (!queried) {
            EXPECT_FALSE(queried.errorText.isEmpty());
        }
    }
    // Over 120 rounds at least one read must fail, and all rounds together must take under 60
    // seconds.
    EXPECT_GT(failures, 0) << "some damage must be detected";
    EXPECT_LT(timer.elapsed(), 60000);
}

TEST(TableStore, ProgressCanCancel)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    // 70000 rows pass 65536 exactly once.
    ASSERT_TRUE(store->createTableFrom("ds1", numbered(70000, 1)));
    MemoryTable table;
    std::vector<qint64> seen;
    auto r = store->openTable("ds1", table, [&](qint64 rows) {
        seen.push_back(rows);
        return true;
    });
    ASSERT_TRUE(r);
    // Progress comes every 65536 rows and once at the end with 70000.
    EXPECT_EQ(seen, (std::vector<qint64>{65536, 70000}));

    // Cancelling at the first report leaves no rows.
    r = store->openTable("ds1", table, [](qint64) { return false; });
    EXPECT_FALSE(r);
    EXPECT_EQ(table.rowCount(), 0);

    QElapsedTimer timer;
    timer.start();
    // The recursive query never ends by itself. The callback returns false once 200 ms have
    // passed, and the query fails with the cancel message.
    r = store->openQuery("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                         "SELECT count(*) FROM n",
                         table, [&](qint64) { return timer.elapsed() < 200; });
    EXPECT_FALSE(r);
    EXPECT_EQ(r.errorText, "The query was cancelled.");
}

TEST(TableStore, ReplacingATableReachesLocalSqlAndFailuresLeaveNoFile)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    MemoryTable result;
    // ds1 is written, then attached by the first query.
    ASSERT_TRUE(store->createTableFrom("ds1", numbered(3, 1)));
    ASSERT_TRUE(store->openQuery("SELECT count(*) FROM ds1", result));
    EXPECT_EQ(result.intValue(0, 0), 3);
    // Writing ds1 again while it is attached replaces the file that the next query reads.
    ASSERT_TRUE(store->createTableFrom("ds1", numbered(5, 1)));
    ASSERT_TRUE(store->openQuery("SELECT count(*) FROM ds1", result));
    EXPECT_EQ(result.intValue(0, 0), 5) << "the attached old file was let go";

    // Row 0 now lacks its required name, so the write fails on the column's NOT NULL.
    MemoryTable missingRequired = makeAllTypes();
    missingRequired.setNull(0, missingRequired.fieldIndex(u"name"));
    const auto r = store->createTableFrom("ds1", missingRequired);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.errorText.contains("NOT NULL")) << r.errorText.toStdString();
    // The failed write leaves no ds1 file, not even the earlier one, so ds1 can no longer be
    // queried.
    EXPECT_FALSE(QFile::exists(store->tablePath("ds1")));
    EXPECT_FALSE(store->openQuery("SELECT count(*) FROM ds1", result));
    // A name that reaches out of the folder is refused.
    EXPECT_FALSE(store->createTableFrom("../ds1", numbered(1, 1)));
}

TEST(TableStore, DateTimesBeyondTheYearsMinus9999To9999AreRefusedOrReadAsNumbers)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    // first and last bound the range, and last is the final millisecond of 9999.
    const qint64 first = DateTimeRange::kFirstMsecs;
    const qint64 last = DateTimeRange::kLastMsecs;
    ASSERT_EQ(last, msecs(9999, 12, 31, 23, 59, 59, 999));
    // Builds one row per value, with the same milliseconds in the Date, Time and DateTime columns.
    auto dates = [](std::initializer_list<qint64> values) {
        MemoryTable t;
        t.setFields({FieldDef::of("d", FieldType::Date), FieldDef::of("t", FieldType::Time),
                     FieldDef::of("dt", FieldType::DateTime)});
        for (const qint64 v : values) {
            const qsizetype r = t.appendRow();
            for (int col = 0; col < 3; ++col)
                t.setDateTimeMsecs(r, col, v);
        }
        return t;
    };
    // All four writes succeed; only reading tells values outside the range apart.
    ASSERT_TRUE(store->createTableFrom("ds1", dates({first, last})));
    ASSERT_TRUE(store->createTableFrom("ds2", dates({last + 1})));
    ASSERT_TRUE(store->createTableFrom("ds4", dates({first - 1})));
    ASSERT_TRUE(store->createTableFrom(
        "ds3", dates({std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})));
    MemoryTable table;
    ASSERT_TRUE(store->openTable("ds1", table)) << "the ends of the range are dates";
    EXPECT_EQ(table.dateTimeMsecs(0, 0), first);
    EXPECT_EQ(table.dateTimeMsecs(1, 2), last);
    for (const char *name : {"ds2", "ds3", "ds4"}) {
        const auto r = store->openTable(name, table);
        // Each table outside the range fails on its first row and its first column, d.
        EXPECT_FALSE(r) << name;
        EXPECT_EQ(r.errorText.toStdString(),
                  QStringLiteral("Table %1: Row 1 of %1 holds an invalid date-time in column d.")
                      .arg(name)
                      .toStdString());
    }

    MemoryTable result;
    // Within the range, local SQL types the columns as Date and DateTime.
    ASSERT_TRUE(store->openQuery("SELECT d, dt FROM ds1", result));
    EXPECT_EQ(result.field(0).type, FieldType::Date);
    EXPECT_EQ(result.field(1).type, FieldType::DateTime);
    // Beyond the range local SQL shows the numbers the file holds, not dates made of them.
    ASSERT_TRUE(store->openQuery("SELECT d, t, dt FROM ds3", result));
    for (int col = 0; col < 3; ++col) {
        // Each column becomes LargeInt and holds the stored extremes unchanged.
        EXPECT_EQ(result.field(col).type, FieldType::LargeInt) << col;
        EXPECT_EQ(result.intValue(0, col), std::numeric_limits<qint64>::min());
        EXPECT_EQ(result.intValue(1, col), std::numeric_limits<qint64>::max());
    }
}

// Rows are read in batches (by count, and by bytes for wide rows) on a second thread: every value
// comes back in rowid order, and a bad value in a later batch names its own row.
TEST(TableStore, RowsOfManyBatchesComeBackInOrderWithTheirFaults)
{
    // Checks that rows read in many batches keep their order and that an error names the row
    // counted from 1.
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    MemoryTable source;
    source.setFields(
        {FieldDef::of("id", FieldType::Integer), FieldDef::of("name", FieldType::WideString, 30),
         FieldDef::of("ratio", FieldType::Float), FieldDef::of("stamp", FieldType::DateTime),
         FieldDef::of("picture", FieldType::Blob)});
    // 9000 rows take several batches by count.
    constexpr int kRows = 9000;
    for (int r = 0; r < kRows; ++r) {
        const qsizetype i = source.appendRow();
        source.setInt(i, 0, r);
        // Every seventh name is NULL, and rows with r % 3 == 0 carry non-Latin characters and an
        // emoji.
        if (r % 7 != 0)
            source.setText(i, 1,
                           (r % 3 ? QStringLiteral("row %1") : QStringLiteral("Zoë %1 😀")).arg(r));
        source.setFloat(i, 2, r / 7.0);
        // Each stamp is 1001 ms after the one before, so any change of order shows in the values.
        source.setDateTimeMsecs(i, 3, msecs(2024, 1, 1) + r * 1001);
        // Ten wide rows in the middle fill batches by their bytes.
        source.setBytes(i, 4, QByteArray(r >= 5000 && r < 5010 ? 1 << 20 : 3, char(r)));
    }
    ASSERT_TRUE(store->createTableFrom("ds1", source));
    MemoryTable read;
    const auto opened = store->openTable("ds1", read);
    ASSERT_TRUE(opened) << opened.errorText.toStdString();
    expectSameValues(source, read);

    MemoryTable dates;
    dates.setFields({FieldDef::of("d", FieldType::Date)});
    for (int r = 0; r < kRows; ++r)
        dates.setDateTimeMsecs(dates.appendRow(), 0,
                               r == 6000 ? DateTimeRange::kLastMsecs + 1 : msecs(2000, 1, 1));
    ASSERT_TRUE(store->createTableFrom("ds2", dates));
    const auto refused = store->openTable("ds2", read);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.errorText.toStdString(),
              "Table ds2: Row 6001 of ds2 holds an invalid date-time in column d.");
    EXPECT_EQ(read.rowCount(), 0);
}

// Local SQL gives what the plain engine gives on the same file, down to the last bit of a sum over
// groups large enough for the sorter to spill: a sorter on several threads feeds tied rows in
// another order, and a floating-point sum then differs in its last digits.
TEST(TableStore, LocalSqlSumsOverLargeGroupsLikeThePlainEngine)
{
    auto store = TableStore::create();
    ASSERT_TRUE(store);
    MemoryTable source;
    source.setFields({FieldDef::of("k", FieldType::Integer), FieldDef::of("x", FieldType::Float)});
    std::mt19937_64 random(7);
    // 400000 rows fall into three groups by r % 3, about 133334 each, with values of three
    // decimals plus 0.1.
    for (int r = 0; r < 400000; ++r) {
        const qsizetype i = source.appendRow();
        source.setInt(i, 0, r % 3);
        source.setFloat(i, 1, double(random() % 1000000) / 1000.0 + 0.1);
    }
    ASSERT_TRUE(store->createTableFrom("ds1", source));
    const char *sql = "SELECT k, sum(x) FROM ds1 GROUP BY k ORDER BY k";
    MemoryTable local;
    const auto ran = store->openQuery(QString::fromLatin1(sql), local);
    ASSERT_TRUE(ran) << ran.errorText.toStdString();

    sqlite3 *db = nullptr;
    // The same file, opened read-only by plain SQLite, holds a table named ds1 and runs the same
    // statement.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(store->tablePath("ds1")).constData(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK);
    qsizetype row = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        ASSERT_LT(row, local.rowCount());
        EXPECT_EQ(local.intValue(row, 0), sqlite3_column_int64(s, 0));
        // Each group sum must match to the last bit, not within a tolerance.
        EXPECT_EQ(local.floatValue(row, 1), sqlite3_column_double(s, 1)) << "group " << row;
        ++row;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    // Both sides give exactly three groups.
    EXPECT_EQ(row, 3);
    EXPECT_EQ(local.rowCount(), 3);
}

TEST(TableStore, LocalSqlReadsTableFilesStoredInUtf16)
{
    for (const char *encoding : {"UTF-16le", "UTF-16be"}) {
        auto store = TableStore::create();
        ASSERT_TRUE(store);
        MemoryTable table = numbered(3, 7);
        // Row 1's label gets umlauts, ß, a check mark and a character outside the 16-bit range.
        table.setText(1, 2, QStringLiteral("Grüße ✓ 𝄞"));
        ASSERT_TRUE(store->createTableFrom("ds1", table));
        ASSERT_TRUE(store->createTableFrom("ds2", numbered(2, 8)));
        store->closeAll();
        const QString utf8 = store->tablePath("ds1") + ".orig";
        // ds1 is moved aside, copied back under its own name in UTF-16 and the UTF-8 copy removed,
        // while ds2 stays UTF-8.
        ASSERT_TRUE(QFile::rename(store->tablePath("ds1"), utf8));
        copyWithEncoding(utf8, store->tablePath("ds1"), encoding);
        ASSERT_TRUE(QFile::remove(utf8));
        ASSERT_TRUE(store->openDatabase());

        MemoryTable read;
        ASSERT_TRUE(store->openTable("ds1", read)) << encoding;
        EXPECT_EQ(read.textValue(1, 2).toString(), QStringLiteral("Grüße ✓ 𝄞")) << encoding;

        MemoryTable result;
        // The join pairs ids 0 and 1 of the UTF-16 ds1 with the UTF-8 ds2. For id 1, b.v is 8 *
        // 1000 + 1.
        const auto r = store->openQuery(
            "SELECT a.label, b.v FROM ds1 a JOIN ds2 b ON a.id = b.id ORDER BY a.id", result);
        ASSERT_TRUE(r) << encoding << ": " << r.errorText.toStdString();
        ASSERT_EQ(result.rowCount(), 2);
        EXPECT_EQ(result.textValue(1, 0).toString(), QStringLiteral("Grüße ✓ 𝄞")) << encoding;
        EXPECT_EQ(result.field(0).type, FieldType::String) << "stored field types survive";
        EXPECT_EQ(result.intValue(1, 1), 8001);
        EXPECT_EQ(QDir(store->tableFolder()).entryList(QDir::Files),
                  (QStringList{"ds1.nx1", "ds2.nx1"}))
            << "converted in place, once, with nothing left beside it";
        // A second query on ds1 still works after the first.
        const auto again = store->openQuery("SELECT count(*) FROM ds1", result);
        ASSERT_TRUE(again) << again.errorText.toStdString();
        EXPECT_EQ(result.intValue(0, 0), 3);
    }
}

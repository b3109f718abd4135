/*
 * Checks the SQLite export end to end: the column type each field type gets, how values, hostile
 * names, batched commits and failures land in the database, and what a multi-table run logs. Each
 * database is inspected through the sqlite3 command-line shell as a separate process, so an
 * exporter is destroyed in its own block before the shell reads the file. The fixture gives every
 * test an empty temporary directory and skips the test when the shell is missing. Run tests
 * capture the log through the line callback of SqliteExportRun::run.
 */
#include "output/export_fixture.h"
#include "output/export_to_sqlite.h"
#include "output/sqlite_export_run.h"
#include "support/external_tool.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

/// Output of the sqlite3 shell for the SQL, or its complaint.
QString shell(const QString &db, const QString &sql)
{
    // The shell gets the database path and the SQL as its two arguments and answers in its default
    // list mode: one row per line, with columns joined by "|". On exit code 0 its output is
    // returned, and otherwise its error text, both trimmed. A statement that succeeds without
    // printing therefore yields an empty string, which the setup steps assert.
    const ExternalTool::Run r = ExternalTool::run("sqlite3", {db, sql});
    return QString::fromUtf8(r.exitCode == 0 ? r.out : r.err).trimmed();
}

class SqliteExport : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (ExternalTool::find("sqlite3").isEmpty())
            GTEST_SKIP() << "the sqlite3 shell is not installed";
        // Only the path is set; no file exists until a test creates one.
        db = dir.filePath("out.db");
    }

    // Removed with its contents when the fixture is destroyed, so no test sees another test's
    // out.db.
    QTemporaryDir dir;
    QString db;
};

/// The log of a run without its lines' varying parts.
QStringList runLog(const SqliteExportRun::Options &options,
                   const std::vector<SqliteExportRun::Item> &items)
{
    QStringList lines;
    // The callback appends each line in the order the run emits it, so the result can be compared
    // line by line.
    SqliteExportRun::run(options, items, [&](const QString &line) { lines.append(line); });
    return lines;
}

} // namespace

TEST(SqliteExportTypes, MapsFieldTypesToColumnTypes)
{
    struct Case {
        FieldType type;
        const char *sql;
    };
    // An empty string means sqlType gives no column type; the run test shows that such a field
    // gets no column at all.
    const Case cases[] = {
        {FieldType::String, "TEXT"},      {FieldType::Memo, "TEXT"},
        {FieldType::WideString, "TEXT"},  {FieldType::WideMemo, "TEXT"},
        {FieldType::SmallInt, "INTEGER"}, {FieldType::Integer, "INTEGER"},
        {FieldType::Word, "INTEGER"},     {FieldType::LargeInt, "INTEGER"},
        {FieldType::LongWord, "INTEGER"}, {FieldType::ShortInt, "INTEGER"},
        {FieldType::Byte, "INTEGER"},     {FieldType::Boolean, "BOOLEAN"},
        {FieldType::Float, "REAL"},       {FieldType::Currency, "REAL"},
        {FieldType::BCD, "NUMERIC"},      {FieldType::FMTBcdField, "NUMERIC"},
        {FieldType::Date, "DATE"},        {FieldType::DateTime, "DATETIME"},
        {FieldType::Bytes, "BLOB"},       {FieldType::VarBytes, "BLOB"},
        {FieldType::Blob, "BLOB"},        {FieldType::Graphic, "BLOB"},
        {FieldType::Guid, "GUID"},        {FieldType::Time, ""},
        {FieldType::AutoInc, ""},         {FieldType::SQLTimeStamp, ""},
        {FieldType::FixedChar, ""},       {FieldType::Extended, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportToSQLite::sqlType(c.type), QString::fromLatin1(c.sql))
            << fieldTypeName(c.type).toStdString();
}

TEST_F(SqliteExport, StoresValuesByTypeInDisplayOrder)
{
    MemoryTable t;
    // Hidden, and absent from the expected column list below, so an invisible field is not
    // exported.
    FieldDef id = FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc);
    id.visible = false;
    FieldDef locked = FieldDef::of("locked", FieldType::Integer);
    // Read-only still gets a column, but the expected rows show NULL in it even for the row that
    // sets 5, so its values are not written.
    locked.readOnly = true;
    t.setFields({id, FieldDef::of("s", FieldType::WideString, 10),
                 FieldDef::of("i", FieldType::LargeInt), FieldDef::of("b", FieldType::Boolean),
                 FieldDef::of("f", FieldType::Float), FieldDef::of("c", FieldType::Currency),
                 FieldDef::of("d", FieldType::Date), FieldDef::of("dt", FieldType::DateTime),
                 FieldDef::of("bin", FieldType::Blob), FieldDef::of("tm", FieldType::Time),
                 locked});
    const qsizetype r0 = t.appendRow();
    t.setText(r0, 1, u"z \u00e9\U0001F600");
    // 2^53 + 1 has no exact double, so reading it back unchanged shows the value stays a 64-bit
    // integer.
    t.setInt(r0, 2, 9007199254740993LL);
    t.setBool(r0, 3, true);
    t.setFloat(r0, 4, 0.5);
    t.setFloat(r0, 5, 12.25);
    t.setDateTime(r0, 6, QDateTime(QDate(2014, 3, 1), QTime(0, 0), Qt::UTC));
    t.setDateTime(r0, 7, QDateTime(QDate(2014, 3, 1), QTime(13, 5, 9, 870), Qt::UTC));
    t.setBytes(r0, 8, QByteArray("\x00\xFF", 2));
    t.setDateTime(r0, 9, QDateTime(QDate(1970, 1, 1), QTime(1, 2, 3), Qt::UTC));
    t.setInt(r0, 10, 5);
    // This row sets s to an empty string, b to false and bin to an empty byte array; every other
    // cell stays NULL.
    const qsizetype r1 = t.appendRow(); // NULLs and empty values, first in display order
    t.setText(r1, 1, u"");
    t.setBool(r1, 3, false);
    t.setBytes(r1, 8, QByteArray());
    // Ascending on field 1 (s), the empty string sorts before "z ...", so the second row is
    // exported first and receives rowid 1, matching the first expected line below.
    t.sort(1, true);

    {
        ExportToSQLite exporter;
        ASSERT_TRUE(exporter.openExportDatabase(db, true, true, true));
        ASSERT_TRUE(exporter.exportTable(t, "t")) << exporter.messages().join('\n').toStdString();
    }
    // Columns follow field order without the hidden id and the unmapped Time field tm.
    EXPECT_EQ(
        shell(db, "SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('t')"),
        QStringLiteral("s TEXT, i INTEGER, b BOOLEAN, f REAL, c REAL, d DATE, dt DATETIME, "
                       "bin BLOB, locked INTEGER"));
    // Empty text stays '' rather than NULL, booleans are integers 0 and 1, dates are text
    // 'YYYY-MM-DD', date-times keep milliseconds, and empty bytes give X''.
    EXPECT_EQ(
        shell(db, "SELECT typeof(s), quote(s), quote(i), typeof(b), quote(b), quote(f), "
                  "quote(c), quote(d), quote(dt), quote(bin), quote(locked) FROM t ORDER BY rowid"),
        QStringLiteral("text|''|NULL|integer|0|NULL|NULL|NULL|NULL|X''|NULL\n"
                       "text|'z \u00e9\U0001F600'|9007199254740993|integer|1|0.5|12.25|"
                       "'2014-03-01'|'2014-03-01 13:05:09.870'|X'00FF'|NULL"));
}

TEST_F(SqliteExport, QuotesHostileTableAndColumnNames)
{
    // Each name closes a double-quoted identifier early and appends a DROP of keep, so a name that
    // is not quoted correctly would run it.
    const QString hostileColumn = QStringLiteral("x\" TEXT); DROP TABLE keep; --");
    const QString hostileTable = QStringLiteral("t\"; DROP TABLE keep; --");
    // keep holds one row; its count after the export shows whether any injected statement ran.
    ASSERT_EQ(shell(db, "CREATE TABLE keep(a); INSERT INTO keep VALUES (1)"), QString());
    MemoryTable t;
    t.setFields({FieldDef::of(hostileColumn, FieldType::Integer)});
    t.setInt(t.appendRow(), 0, 42);
    {
        ExportToSQLite exporter;
        // The last argument is the drop flag (the thousand-row test appends without it), so the
        // second export below first drops the table the first one made.
        ASSERT_TRUE(exporter.openExportDatabase(db, false, false, true));
        ASSERT_TRUE(exporter.exportTable(t, hostileTable))
            << exporter.messages().join('\n').toStdString();
        // If the drop used a differently quoted name, the existing table would stay and this
        // second export could not recreate it.
        ASSERT_TRUE(exporter.exportTable(t, hostileTable)) << "the drop must hit the same table";
    }
    EXPECT_EQ(shell(db, "SELECT count(*) FROM keep"), QStringLiteral("1"));
    EXPECT_EQ(shell(db, "SELECT group_concat(name, '|') FROM (SELECT name FROM sqlite_master "
                        "ORDER BY name)"),
              QStringLiteral("keep|") + hostileTable);
    EXPECT_EQ(
        shell(db, QStringLiteral("SELECT name FROM pragma_table_info(%1)")
                      .arg(QStringLiteral("'") + QString(hostileTable).replace("'", "''") + "'")),
        hostileColumn);
    // quoteIdentifier gives an identifier that finds the table again, and its single row holds 42.
    EXPECT_EQ(shell(db, QStringLiteral("SELECT * FROM %1")
                            .arg(ExportToSQLite::quoteIdentifier(hostileTable))),
              QStringLiteral("42"));
}

TEST_F(SqliteExport, CommitsEveryThousandRowsAndKeepsThemWhenALaterRowFails)
{
    // The UNIQUE column makes a duplicate fail on insert; without the drop flag the rows go into
    // this existing table.
    ASSERT_EQ(shell(db, "CREATE TABLE t(n INTEGER UNIQUE)"), QString());
    MemoryTable t;
    t.setFields({FieldDef::of("n", FieldType::Integer)});
    // Row 1500 repeats 7, which row 7 already inserted, so the 1501st insert fails. Rows 0 to 999
    // were committed as the first thousand, while rows 1000 to 1499 were in the open batch and are
    // lost.
    for (int i = 0; i < 2500; ++i)
        t.setInt(t.appendRow(), 0, i == 1500 ? 7 : i);
    MemoryTable ok;
    ok.setFields({FieldDef::of("n", FieldType::Integer)});
    ok.setInt(ok.appendRow(), 0, 100000);
    {
        ExportToSQLite exporter;
        ASSERT_TRUE(exporter.openExportDatabase(db, true, true, false));
        EXPECT_FALSE(exporter.exportTable(t, "t"));
        // For an insert failure, messages holds SQLite's error text alone.
        EXPECT_EQ(exporter.messages(), QStringList({"UNIQUE constraint failed: t.n"}));
        EXPECT_TRUE(exporter.exportTable(ok, "t")) << "without the drop flag rows are appended";
        // A successful export leaves messages empty, so the earlier failure is not carried over.
        EXPECT_TRUE(exporter.messages().isEmpty());
    }
    // The 1000 kept rows plus the one appended row: count 1001, max 100000.
    EXPECT_EQ(shell(db, "SELECT count(*), max(n) FROM t"), QStringLiteral("1001|100000"));
}

TEST_F(SqliteExport, ReportsAFailedDrop)
{
    MemoryTable t;
    t.setFields({FieldDef::of("n", FieldType::Integer)});
    ExportToSQLite exporter;
    ASSERT_TRUE(exporter.openExportDatabase(db, true, true, true));
    // SQLite refuses to drop its own schema table, so the drop step fails and exportTable returns
    // false.
    EXPECT_FALSE(exporter.exportTable(t, "sqlite_master"));
    // Drop failures get a prefix naming the table, unlike the bare insert error above.
    EXPECT_EQ(exporter.messages(),
              QStringList({"Error dropping table (sqlite_master): table sqlite_master may not be "
                           "dropped"}));
}

TEST_F(SqliteExport, RunLogsEveryStep)
{
    // The existing file holds a table old, which must be gone after an overwriting run.
    ASSERT_EQ(shell(db, "CREATE TABLE old(a)"), QString());
    const MemoryTable sample = makeSampleTable();
    MemoryTable unmapped;
    // Dataset2 has only a hidden id and an unmapped Time field, so its CREATE TABLE has an empty
    // column list. SQLite's syntax error is logged, and the run goes on with Dataset3.
    FieldDef id = FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc);
    id.visible = false;
    unmapped.setFields({id, FieldDef::of("tm", FieldType::Time)});
    SqliteExportRun::Options options;
    // Surrounding spaces in the file name are trimmed, since the log shows the bare path.
    options.fileName = QStringLiteral("  ") + db + QStringLiteral(" ");
    options.overwrite = true;
    const QStringList log =
        runLog(options, {{&sample, "Dataset1"}, {&unmapped, "Dataset2"}, {&sample, "Dataset3"}});
    ASSERT_EQ(log.size(), 11) << log.join('\n').toStdString();
    // The deletion of the existing file is logged only after every table, just before "export
    // completed".
    EXPECT_EQ(log.mid(0, 10),
              QStringList({"export started", "exporting into table: Dataset1...", "  completed.",
                           "exporting into table: Dataset2...", "  error: near \")\": syntax error",
                           "exporting into table: Dataset3...", "  completed.",
                           "deleted existing database file: " + db, "export completed",
                           "database file name: " + db}));
    // The size and its digit grouping vary, so only the shape of the line is checked.
    EXPECT_TRUE(QRegularExpression("^file size: [0-9.,]+ KB$").match(log[10]).hasMatch())
        << log[10].toStdString();
    EXPECT_EQ(shell(db, "SELECT name FROM sqlite_master ORDER BY name"),
              QStringLiteral("Dataset1\nDataset3"));
    EXPECT_EQ(shell(db, "SELECT name, price, \"when\", ok FROM Dataset1 ORDER BY rowid"),
              QStringLiteral("apple|-0.5||0\npear|1234.5|2014-03-01 13:05:09.120|1"));
}

TEST_F(SqliteExport, AnOverwrittenDatabaseIsReplacedOnlyWhenTheRunEnds)
{
    ASSERT_EQ(shell(db, "CREATE TABLE old(a); INSERT INTO old VALUES (1)"), QString());
    const MemoryTable sample = makeSampleTable();
    SqliteExportRun::Options options;
    options.fileName = db;
    options.overwrite = true;
    QStringList seenDuringTheRun;
    // The callback runs during the run, so querying the target path on each table line shows what
    // that file holds while tables are written.
    SqliteExportRun::run(options, {{&sample, "fruit"}}, [&](const QString &line) {
        if (line.startsWith("exporting into table: "))
            seenDuringTheRun << shell(db, "SELECT name FROM sqlite_master");
    });
    // Only old is seen, so the new tables go to another file until the run ends.
    EXPECT_EQ(seenDuringTheRun, QStringList{"old"}) << "the old database stays while the new "
                                                       "one is written";
    EXPECT_EQ(shell(db, "SELECT name FROM sqlite_master"), QStringLiteral("fruit"));
    EXPECT_EQ(shell(db, "SELECT count(*) FROM fruit"), QStringLiteral("2"));
    // Hidden entries are listed too, so a leftover temporary database or journal file would show
    // up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"out.db"})
        << "no temporary database or journal left";
}

TEST_F(SqliteExport, RunReportsADatabaseThatCannotBeOpened)
{
    SqliteExportRun::Options options;
    // The missing folders make opening fail. The run logs this between its start and end lines,
    // even with no items.
    options.fileName = dir.filePath("no/such/folder/x.db");
    EXPECT_EQ(
        runLog(options, {}),
        QStringList({"export started", "error initializing database: unable to open database file",
                     "export completed"}));
}

/*
 * Runs the rowcrate command-line tool end to end. create builds packages from a SQLite database
 * made per test from kCustomers, and info, query and export are checked on their exact output,
 * exit codes and side effects. Some tests open the written package again through PackageReader,
 * TableStore and ZipLayout to check what create stored: cell-note keys, column layouts, and
 * encryption flags and methods. Others damage a package byte by byte, signal a running query, or
 * build packages with unusual summaries, to fix how partial failures are reported. Throughout,
 * exit code 2 means arguments were refused and 1 means a failure while running.
 */
#include "packages/package_reader.h"
#include "packages/table_store.h"
#include "query/column_layout.h"
#include "support/cli_harness.h"
#include "support/package_fixtures.h"
#include "support/zip_layout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

using namespace rowcrate;
using test::CliRun;
using test::makeDatabase;
using test::writeFile;

namespace
{

/// The "Columns:" line of field 1 of every data set, as "name  Type".
QStringList firstColumnTypes(const QString &info)
{
    // Relies on info's layout: four spaces, the column index, two spaces, then the name and type.
    // MultilineOption lets ^ and $ match at every line, so column 1 of each data set is captured
    // in order. For "    1  name  WideString(18)" the capture is "name  WideString(18)".
    QStringList types;
    static const QRegularExpression line(QStringLiteral("^    1  (.*)$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(info); it.hasNext();)
        types.push_back(it.next().captured(1));
    return types;
}

// Rows chosen to exercise CSV quoting and typing: a comma and quotes in Bob's name, a CRLF inside
// row 3's name, an empty name and an empty blob, NULLs in date, score and photo, and a negative
// score.
constexpr char kCustomers[] = R"(
CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, born DATE, score REAL, photo BLOB);
INSERT INTO customers VALUES
  (1, 'Ann', '1980-02-03', 1.5, x'89504e47'),
  (2, 'Bob, "the builder"', NULL, 2, NULL),
  (3, 'Çy' || char(13, 10) || 'line 2', '1999-12-31', NULL, x''),
  (4, '', NULL, -0.25, NULL);
)";

class Cli : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    CliRun runCli(const QStringList &arguments) const
    {
        return test::runCli(arguments, dir.path());
    }

    void SetUp() override
    {
        ASSERT_FALSE(QStringLiteral(ROWCRATE_CLI_PATH).isEmpty());
        makeDatabase(path("db.sqlite"), kCustomers);
    }
};

} // namespace

TEST_F(Cli, CreateThenInfoRoundTrip)
{
    // clang-format off
    const CliRun created = runCli({
        "create", path("p.rcb"), "--sqlite", path("db.sqlite"),
        "--query", "SELECT name, born, score, photo FROM customers ORDER BY id DESC",
        "--notes", "Everyone\nwe know",
        "--cell-note", "1", "1", "empty name",
        "--cell-note", "4", "2", "born\nin 1980",
        "--query", "SELECT count(*) AS n, avg(score) AS mean FROM customers",
        "--comments", "Made in a test.\nSecond line"});
    // clang-format on
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_TRUE(created.out.isEmpty());
    EXPECT_TRUE(created.err.isEmpty()) << "the log goes to standard error only with --verbose";

    const CliRun info = runCli({"info", path("p.rcb")});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    // WideString(18) is the length of the longest name, Bob, "the builder". Each data set starts
    // with the AutoInc SQLROWSUNIQUEIDENTIFIER as column 0, ahead of the queried columns. Both
    // --cell-note options follow the first --query, so that data set has 2 cell notes and the
    // second has none. count(*) is typed LargeInt and avg() Float.
    EXPECT_EQ(info.out,
              QStringLiteral("Package: %1\n"
                             "Protected: no\n"
                             "Data sets: 2\n"
                             "\n"
                             "Data set 1 (table ds1)\n"
                             "  Rows: 4\n"
                             "  Columns:\n"
                             "    0  SQLROWSUNIQUEIDENTIFIER  AutoInc\n"
                             "    1  name  WideString(18)\n"
                             "    2  born  Date\n"
                             "    3  score  Float\n"
                             "    4  photo  Blob\n"
                             "  Cell notes: 2\n"
                             "  Notes:\n"
                             "    Everyone\n"
                             "    we know\n"
                             "  SQL:\n"
                             "    SELECT name, born, score, photo FROM customers ORDER BY id DESC\n"
                             "\n"
                             "Data set 2 (table ds2)\n"
                             "  Rows: 1\n"
                             "  Columns:\n"
                             "    0  SQLROWSUNIQUEIDENTIFIER  AutoInc\n"
                             "    1  n  LargeInt\n"
                             "    2  mean  Float\n"
                             "  Cell notes: 0\n"
                             "  Notes: (none)\n"
                             "  SQL:\n"
                             "    SELECT count(*) AS n, avg(score) AS mean FROM customers\n"
                             "\n"
                             "Comments:\n"
                             "  Made in a test.\n"
                             "  Second line\n")
                  .arg(path("p.rcb")));
    EXPECT_TRUE(info.err.isEmpty());

    // Cell notes are keyed as the viewer keys them: row identifier, field index.
    auto store = TableStore::create();
    // Row 1 is the second note, given as --cell-note 4 2. Column 2 holds row identifier 4, which
    // is Ann's row because the query orders by id descending. Column 3 holds field 2, born. Column
    // 4 holds the text, with its line break stored as CRLF and a trailing CRLF added.
    PackageReader::Extras extras;
    ASSERT_TRUE(PackageReader().read(path("p.rcb"), {}, *store, {}, extras).ok());
    ASSERT_EQ(extras.notes.rowCount(), 2);
    EXPECT_EQ(extras.notes.intValue(1, 1), 0);
    EXPECT_EQ(extras.notes.intValue(1, 2), 4);
    EXPECT_EQ(extras.notes.intValue(1, 3), 2);
    EXPECT_EQ(extras.notes.textValue(1, 4), u"born\r\nin 1980\r\n");
}

TEST_F(Cli, CreatedDataSetsCarryALayoutFittedToTheirContent)
{
    ASSERT_EQ(runCli({"create", path("p.rcb"), "--sqlite", path("db.sqlite"), "--query",
                      "SELECT id, name, born, score FROM customers", "--query",
                      "SELECT 'x' AS a_rather_long_caption"})
                  .exitCode,
              0);
    auto store = TableStore::create();
    PackageReader::Extras extras;
    std::vector<PackageDataSet> dataSets;
    PackageReader::Callbacks callbacks;
    // Moves each data set out as it is read and returns true, so both data sets are kept for the
    // checks below.
    callbacks.dataSetRead = [&](PackageDataSet &d) {
        dataSets.push_back(std::move(d));
        return true;
    };
    ASSERT_TRUE(PackageReader().read(path("p.rcb"), {}, *store, callbacks, extras).ok());
    ASSERT_EQ(dataSets.size(), 2u);

    // Widths against the viewer's grid font: at least the widest text and the cell margins,
    // and not much more.
    const QTableView grid;
    const QFontMetrics metrics(grid.font());
    for (const PackageDataSet &d : dataSets) {
        ASSERT_TRUE(d.hasLayout) << d.tableName.toStdString() << ".ini is in the package";
        const MemoryTable &t = d.table;
        const ColumnLayout layout = ColumnLayout::parse(d.layoutIni, t.fieldCount());
        EXPECT_EQ(layout.toIni(), d.layoutIni) << "written as the viewer writes layouts";
        for (int f = 0; f < t.fieldCount(); ++f) {
            const ColumnLayout::Column &c = layout.columns[static_cast<size_t>(f)];
            const std::string what =
                d.tableName.toStdString() + " " + t.field(f).name.toStdString();
            // The row identifier column must be stored hidden; its width is not checked.
            if (t.field(f).name == QLatin1String("SQLROWSUNIQUEIDENTIFIER")) {
                EXPECT_EQ(c.visible, false) << what;
                continue;
            }
            // The header label counts as well as every cell's display text, so for
            // a_rather_long_caption the caption decides the width, not its value x.
            int widest = metrics.horizontalAdvance(t.field(f).label());
            for (qsizetype r = 0; r < t.rowCount(); ++r)
                widest = std::max(widest, metrics.horizontalAdvance(t.displayText(r, f)));
            EXPECT_EQ(c.visible, true) << what;
            ASSERT_TRUE(c.width.has_value()) << what;
            // The width must be at least the widest text plus 6 for cell margins, and at most 30
            // more than the widest text. Both bounds are measured with the same font as widest.
            EXPECT_GE(*c.width, widest + 6) << what;
            EXPECT_LE(*c.width, widest + 30) << what;
        }
    }
}

TEST_F(Cli, ColumnTypesFollowDeclarationsAndValues)
{
    struct Case {
        const char *declared;
        const char *values;
        const char *expected;
    };
    // A column stays LargeInt only while every value is an integer: a real makes it Float, and any
    // text makes it WideString sized to the longest value as text. So 12 and 'x' give
    // WideString(2), and 1, 'ab', 2.25 give WideString(4). A column of only NULLs still gets
    // WideString(1). The 4000-character text stays WideString(4000), while the 4001-character CLOB
    // value becomes WideMemo. A DATE column whose values do not parse as dates, such as month 13
    // or a plain number, keeps the type its values have.
    const Case cases[] = {
        {"INTEGER", "(1), (NULL), (-7)", "LargeInt"},
        {"BIGINT", "(5), (2.5)", "Float"},
        {"INT", "(12), ('x')", "WideString(2)"},
        {"REAL", "(1.5), (2)", "Float"},
        {"NUMERIC", "(3), (1.25)", "Float"},
        {"TEXT", "('abc'), ('défg')", "WideString(4)"},
        {"VARCHAR(10)", "(NULL)", "WideString(1)"},
        {"TEXT", "(substr(hex(zeroblob(2000)), 1, 4000))", "WideString(4000)"},
        {"CLOB", "(substr(hex(zeroblob(2001)), 1, 4001))", "WideMemo"},
        {"BLOB", "(x'00ff')", "Blob"},
        {"", "(1), (2)", "LargeInt"},
        {"", "(1), ('ab'), (2.25)", "WideString(4)"},
        {"", "(x'01'), ('a')", "Blob"},
        {"", "(NULL)", "WideString(1)"},
        {"DATE", "('2024-01-31'), (NULL)", "Date"},
        {"DATE", "('2024-01-31'), ('2024-02-01 10:00')", "DateTime"},
        {"DATE", "('2024-13-01')", "WideString(10)"},
        {"DATE", "(1700000000)", "LargeInt"},
        {"DATETIME", "('2024-01-31 10:11:12')", "DateTime"},
        {"TIMESTAMP", "('2024-01-31T10:11:12.345')", "DateTime"},
        {"TIME", "('10:11'), ('23:59:59')", "Time"},
        {"BOOLEAN", "(0), (1)", "Boolean"},
        {"BOOLEAN", "(2)", "LargeInt"},
    };
    QByteArray script;
    QStringList arguments{"create", path("types.rcb"), "--sqlite", path("types.sqlite")};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case gets its own table t0, t1, and so on, and its own --query, so info lists the
        // data sets in case order.
        script += QStringLiteral("CREATE TABLE t%1 (v %2); INSERT INTO t%1 VALUES %3;\n")
                      .arg(i)
                      .arg(cases[i].declared, cases[i].values)
                      .toUtf8();
        arguments << "--query" << QStringLiteral("SELECT v FROM t%1").arg(i);
    }
    makeDatabase(path("types.sqlite"), script.constData());
    ASSERT_EQ(runCli(arguments).exitCode, 0);

    const CliRun info = runCli({"info", path("types.rcb")});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QStringList types = firstColumnTypes(info.out);
    // One type line per case. The count is asserted before the loop below indexes by case.
    ASSERT_EQ(types.size(), static_cast<qsizetype>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(types[static_cast<qsizetype>(i)], QStringLiteral("v  ") + cases[i].expected)
            << cases[i].declared << " " << cases[i].values;
}

TEST_F(Cli, QueryPrintsCsv)
{
    ASSERT_EQ(runCli({"create", path("p.rcb"), "--sqlite", path("db.sqlite"), "--query",
                      "SELECT * FROM customers ORDER BY name DESC"})
                  .exitCode,
              0);

    const CliRun all = runCli({"query", path("p.rcb"), "SELECT * FROM ds1"});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    // The CSV uses CRLF line ends and a header row. A value with a comma, a quote or a line break
    // is quoted, with inner quotes doubled. NULL is an empty field, an empty string is "", and
    // blobs print as lowercase hex; the empty blob in row 3 prints as "" too. ORDER BY name DESC
    // puts Çy first because SQLite compares UTF-8 bytes and Ç's lead byte is above every ASCII
    // letter.
    EXPECT_EQ(all.outBytes, QByteArray("id,name,born,score,photo\r\n"
                                       "3,\"Çy\r\nline 2\",1999-12-31,,\"\"\r\n"
                                       "2,\"Bob, \"\"the builder\"\"\",,2,\r\n"
                                       "1,Ann,1980-02-03,1.5,89504e47\r\n"
                                       "4,\"\",,-0.25,\r\n"));

    // Row identifiers number the rows in the order the query returned them.
    const CliRun ids = runCli({"query", path("p.rcb"),
                               "SELECT SQLROWSUNIQUEIDENTIFIER AS rid, id FROM ds1 ORDER BY rid"});
    ASSERT_EQ(ids.exitCode, 0) << ids.err.toStdString();
    // The identifiers follow the order the create query returned: rid 1 is id 3, the first row
    // that name DESC gave.
    EXPECT_EQ(ids.outBytes, QByteArray("rid,id\r\n1,3\r\n2,2\r\n3,1\r\n4,4\r\n"));
}

TEST_F(Cli, QueryOnlyReads)
{
    ASSERT_EQ(runCli({"create", path("p.rcb"), "--sqlite", path("db.sqlite"), "--query",
                      "SELECT id, name FROM customers"})
                  .exitCode,
              0);
    const QString escaped = path("escaped.db");
    // VACUUM INTO would copy the data into a file named by the statement. It must be refused
    // before it runs, so that file never appears.
    const CliRun vacuum = runCli({"query", path("p.rcb"), "VACUUM INTO '" + escaped + "'"});
    EXPECT_EQ(vacuum.exitCode, 1);
    EXPECT_EQ(vacuum.err, "rowcrate: query failed: Local SQL only reads the data sets: VACUUM is "
                          "not allowed.\n");
    EXPECT_FALSE(QFile::exists(escaped));
    const CliRun pragma = runCli({"query", path("p.rcb"), "PRAGMA user_version = 7"});
    EXPECT_EQ(pragma.exitCode, 1);
    EXPECT_TRUE(pragma.err.contains("PRAGMA user_version is not allowed"))
        << pragma.err.toStdString();
}

TEST_F(Cli, DateTimesAtThe64BitEndsAreRefusedNotPrinted)
{
    // Date, time and date-time cells holding the smallest and the largest 64-bit values.
    const QString package = QStringLiteral(
        ROWCRATE_SOURCE_DIR "/tests/fuzz/crashers/packageReader/date-time-at-64-bit-ends.rcb");
    // Every export format must fail with exit 1, name the row, table and column, and leave no
    // output file.
    for (const char *format : {"txt", "html", "xml", "xlsx", "xls"}) {
        const QString out = path(QStringLiteral("out.") + format);
        const CliRun exported =
            runCli({"export", package, "--dataset", "1", "--format", format, "--out", out});
        EXPECT_EQ(exported.exitCode, 1) << format;
        EXPECT_TRUE(exported.err.contains("Row 1 of ds1 holds an invalid date-time in column d."))
            << exported.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << format;
    }
    // Local SQL sees the numbers as they are, not as dates.
    const CliRun query = runCli({"query", package, "SELECT d, t, dt FROM ds1"});
    EXPECT_EQ(query.exitCode, 0) << query.err.toStdString();
    EXPECT_EQ(query.outBytes, "d,t,dt\r\n"
                              "-9223372036854775808,-9223372036854775808,-9223372036854775808\r\n"
                              "9223372036854775807,9223372036854775807,9223372036854775807\r\n");
}

TEST_F(Cli, PasswordComesFromTheFile)
{
    // Only the first line of the file is the password, without its CRLF, and the rest of the file
    // is ignored. wrong.txt holds a different password that shares its start.
    writeFile(path("pw.txt"), "gehe1m-ß\r\nsecond line is ignored\n");
    writeFile(path("wrong.txt"), "gehe1m\n");
    const CliRun created =
        runCli({"create", path("locked.rcb"), "--sqlite", path("db.sqlite"), "--query",
                "SELECT name FROM customers WHERE id < 3", "--password-file", path("pw.txt")});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();

    QFile file(path("locked.rcb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto layout = test::ZipLayout::parse(file.readAll());
    ASSERT_TRUE(layout.has_value());
    // Bit 0 of a ZIP entry's general-purpose flags marks it as encrypted, and every entry, the
    // summary included, must carry it.
    for (const auto &entry : layout->entries)
        EXPECT_TRUE(entry.flags & 1) << entry.name.constData() << " is not encrypted";

    const CliRun info = runCli({"info", path("locked.rcb"), "--password-file", path("pw.txt")});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains("Protected: yes\n"));
    // --password-file=FILE works like the two-argument form and may come before the package.
    const CliRun query = runCli({"query", "--password-file=" + path("pw.txt"), path("locked.rcb"),
                                 "SELECT count(*) AS n FROM ds1"});
    EXPECT_EQ(query.outBytes, QByteArray("n\r\n2\r\n"));

    const CliRun wrong = runCli({"info", path("locked.rcb"), "--password-file", path("wrong.txt")});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.out.isEmpty());
    // A wrong password gives exactly this one line on standard error and nothing on standard
    // output.
    EXPECT_EQ(wrong.err,
              QStringLiteral("rowcrate: %1: Wrong password entered.\n").arg(path("locked.rcb")));

    const CliRun none = runCli({"query", path("locked.rcb"), "SELECT 1"});
    EXPECT_EQ(none.exitCode, 1);
    // Without a password, the error must point the user to --password-file.
    EXPECT_TRUE(none.err.contains("--password-file")) << none.err.toStdString();
}

TEST_F(Cli, APlainSummaryOverEncryptedTablesTakesThePasswordFile)
{
    ASSERT_EQ(runCli({"create", path("mixed.rcb"), "--sqlite", path("db.sqlite"), "--query",
                      "SELECT name FROM customers WHERE id < 3", "--comments", "hidden"})
                  .exitCode,
              0);
    // The summary entry stays plain while the tables are encrypted with "tables only". info must
    // still report Protected: yes and show the comments from the summary. A wrong password must
    // still be refused.
    ASSERT_TRUE(test::encryptAllButTheSummary(path("mixed.rcb"), "tables only"));
    writeFile(path("pw.txt"), "tables only\n");
    writeFile(path("wrong.txt"), "not it\n");

    const CliRun info = runCli({"info", path("mixed.rcb"), "--password-file", path("pw.txt")});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains("Protected: yes\n")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("hidden")) << "the comments were read";
    const CliRun query = runCli({"query", path("mixed.rcb"), "SELECT count(*) AS n FROM ds1",
                                 "--password-file", path("pw.txt")});
    EXPECT_EQ(query.outBytes, QByteArray("n\r\n2\r\n")) << query.err.toStdString();

    const CliRun wrong = runCli({"info", path("mixed.rcb"), "--password-file", path("wrong.txt")});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.err,
              QStringLiteral("rowcrate: %1: Wrong password entered.\n").arg(path("mixed.rcb")));
    const CliRun none = runCli({"query", path("mixed.rcb"), "SELECT 1"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("--password-file")) << none.err.toStdString();
}

TEST_F(Cli, EncryptionChoosesTheCompatibleOrTheStrongForm)
{
    writeFile(path("pw.txt"), "open sesame\n");
    const QString sql = QStringLiteral("SELECT name FROM customers WHERE id < 3");
    // ZIP method 99 marks an AES entry; the compatible form deflates (8) or stores (0).
    const std::tuple<QStringList, QString, quint16> cases[] = {
        {{}, "plain.rcb", 8},
        {{"--encryption", "zip20"}, "zip20.rcb", 8},
        {{"--encryption", "aes256"}, "aes.rcb", 99},
    };
    // The password file alone gives the compatible form, and aes256 must be asked for. Entries of
    // size 0 are not checked for their method, since an empty entry's method is not compared.
    for (const auto &[extra, name, method] : cases) {
        const CliRun made = runCli(QStringList{"create", path(name), "--sqlite", path("db.sqlite"),
                                               "--query", sql, "--password-file", path("pw.txt")} +
                                   extra);
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        QFile raw(path(name));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const auto layout = test::ZipLayout::parse(raw.readAll());
        ASSERT_TRUE(layout.has_value());
        for (const auto &entry : layout->entries) {
            EXPECT_TRUE(entry.flags & 1) << name.toStdString();
            if (entry.size > 0) {
                EXPECT_EQ(entry.method, method) << name.toStdString();
            }
        }
        const CliRun query = runCli(
            {"query", path(name), "SELECT name FROM ds1", "--password-file", path("pw.txt")});
        EXPECT_EQ(query.exitCode, 0) << query.err.toStdString();
        EXPECT_TRUE(query.out.contains("Ann")) << name.toStdString();
    }

    // An unknown scheme names the two accepted ones. A value-taking option at the end of the list
    // reports that it needs a value.
    const std::pair<QStringList, const char *> refused[] = {
        {{"--encryption", "aes"}, "--encryption must be zip20 or aes256, not 'aes'"},
        {{"--encryption", "aes256", "--password-file"}, "--password-file needs a value"},
    };
    for (const auto &[extra, message] : refused) {
        const CliRun bad = runCli(
            QStringList{"create", path("bad.rcb"), "--sqlite", path("db.sqlite"), "--query", sql} +
            extra);
        EXPECT_EQ(bad.exitCode, 2) << message;
        EXPECT_TRUE(bad.err.contains(message)) << bad.err.toStdString();
    }
    // --encryption with no password source is a usage error.
    const CliRun noPassword = runCli({"create", path("bad.rcb"), "--sqlite", path("db.sqlite"),
                                      "--query", sql, "--encryption", "aes256"});
    EXPECT_EQ(noPassword.exitCode, 2);
    EXPECT_TRUE(noPassword.err.contains("--encryption needs --password-file or --encrypt"))
        << noPassword.err.toStdString();
    // None of the refused runs may create bad.rcb.
    EXPECT_FALSE(QFile::exists(path("bad.rcb")));
}

TEST_F(Cli, EveryCommandHasHelp)
{
    const CliRun overview = runCli({"--help"});
    ASSERT_EQ(overview.exitCode, 0);
    // Takes the text between "Commands:" and the next blank line, then the first word of each
    // line, so the overview's own list decides which commands are checked below.
    const QString commandList =
        overview.out.section(QStringLiteral("Commands:\n"), 1).section("\n\n", 0, 0);
    QStringList commands;
    for (const QString &line : commandList.split('\n', Qt::SkipEmptyParts))
        commands.push_back(line.simplified().section(' ', 0, 0));
    EXPECT_EQ(commands, QStringList({"create", "export", "info", "query", "sqlite"}));

    for (const QString &command : commands) {
        const CliRun help = runCli({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command.toStdString();
        EXPECT_TRUE(help.out.startsWith("Usage: rowcrate " + command + " "))
            << command.toStdString();
        EXPECT_TRUE(help.err.isEmpty());
        // help COMMAND must print exactly what COMMAND --help prints.
        EXPECT_EQ(runCli({"help", command}).out, help.out);
    }
}

TEST_F(Cli, BadArgumentsAndFailuresExitNonZero)
{
    const QString db = path("db.sqlite");
    const QString pkg = path("p.rcb");
    ASSERT_EQ(
        runCli({"create", pkg, "--sqlite", db, "--query", "SELECT id FROM customers"}).exitCode, 0);
    struct Case {
        QStringList arguments;
        int exitCode;
        const char *message;
    };
    // Messages are matched as substrings. --notes and --cell-note belong to the --query before
    // them, so giving one before any query is refused. --cell-note takes a row identifier, a field
    // index and a text. Row 2 fails only while running, because SELECT 1 yields one row. DELETE is
    // refused both by create and by query.
    const Case cases[] = {
        {{}, 2, "Usage: rowcrate COMMAND"},
        {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
        {{"create", "--sqlite", db, "--query", "SELECT 1"}, 2, "the output file is missing"},
        {{"create", "x.rcb", "--query", "SELECT 1"}, 2, "--sqlite DB is missing"},
        {{"create", "x.rcb", "--sqlite", db}, 2, "at least one --query is needed"},
        {{"create", "x.rcb", "--sqlite", db, "--notes", "n", "--query", "SELECT 1"},
         2,
         "--notes must follow the --query"},
        {{"create", "x.rcb", "--sqlite", db, "--query", "SELECT 1", "--cell-note", "0", "1", "n"},
         2,
         "row identifier must be 1 or more"},
        {{"create", "x.rcb", "--sqlite", db, "--query", "SELECT 1", "--cell-note", "1", "1"},
         2,
         "--cell-note needs 3 values"},
        {{"create", "x.rcb", "--sqlite", db, "--query", "SELECT 1", "--level", "4"},
         2,
         "--level must be 1, 2 or 3"},
        {{"create", "x.rcb", "--sqlite", db, "--query", "SELECT 1", "--verbose=yes"},
         2,
         "--verbose takes no value"},
        {{"info", pkg, "--password"}, 2, "unknown option --password"},
        {{"info", pkg, pkg}, 2, "one package file only"},
        {{"query", pkg}, 2, "give the package file and one SQL statement"},
        {{"query", pkg, "SELECT 1", "--password-file"}, 2, "--password-file needs a value"},
        {{"create", "x.rcb", "--sqlite", path("none.sqlite"), "--query", "SELECT 1"},
         1,
         "cannot open the database"},
        {{"create", "x.rcb", "--sqlite", db, "--query", "DELETE FROM customers"},
         1,
         "query 1: the query must only read the database"},
        {{"create", "x.rcb", "--sqlite", db, "--query", "SELECT 1; SELECT 2"},
         1,
         "a query must be a single statement"},
        {{"create", "x.rcb", "--sqlite", db, "--query", "SELECT 1", "--query", "SELECT nope"},
         1,
         "query 2: no such column: nope"},
        {{"create", "x.rcb", "--sqlite", db, "--query", "SELECT 1", "--cell-note", "2", "1", "n"},
         1,
         "no cell at row 2, column 1"},
        {{"create", db, "--sqlite", db, "--query", "SELECT 1"}, 1, "would replace the database"},
        {{"info", db}, 1, "not a package"},
        {{"info", path("none.rcb")}, 1, "does not exist"},
        {{"query", pkg, "SELECT * FROM ds9"}, 1, "no such table: ds9"},
        {{"query", pkg, "DELETE FROM ds1"}, 1, "query failed"},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(c.arguments);
        const std::string args = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << args;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << args << "\n"
                                                                << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args;
    }
    // No refused create may leave x.rcb behind.
    EXPECT_FALSE(QFile::exists(path("x.rcb")));
    EXPECT_EQ(runCli({"query", pkg, "SELECT count(*) AS n FROM ds1"}).outBytes,
              QByteArray("n\r\n4\r\n"))
        << "a refused statement changed the package's table";
}

TEST_F(Cli, DamagedDataSetIsReportedAfterTheRest)
{
    ASSERT_EQ(runCli({"create", path("p.rcb"), "--sqlite", path("db.sqlite"), "--query",
                      "SELECT id FROM customers", "--query", "SELECT name FROM customers",
                      "--cell-note", "1", "1", "n", "--query",
                      "SELECT score FROM customers WHERE score > 0", "--comments", "still here"})
                  .exitCode,
              0);
    QFile file(path("p.rcb"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const auto layout = test::ZipLayout::parse(bytes);
    ASSERT_TRUE(layout.has_value());
    bool damaged = false;
    for (const auto &entry : layout->entries) {
        if (entry.name != "ds2.nx1")
            continue;
        // Flips the bytes between a third and a half of ds2.nx1's compressed data. The ZIP
        // directory is left intact, so the package still opens and only that data set's stored
        // data is damaged.
        for (qint64 i = entry.dataOffset + entry.compressedSize / 3;
             i < entry.dataOffset + entry.compressedSize / 2; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        damaged = true;
    }
    ASSERT_TRUE(damaged);
    // The array has the same length as the file, so writing it from offset 0 replaces the contents
    // without truncating.
    file.seek(0);
    file.write(bytes);
    file.close();

    const CliRun info = runCli({"info", path("p.rcb")});
    // info prints everything it can read and marks ds2 unreadable. It still shows ds3 and the
    // comments, puts the reason on standard error and exits 1.
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_TRUE(info.out.contains("Data set 1 (table ds1)\n  Rows: 4\n"));
    EXPECT_TRUE(info.out.contains("Data set 2 (table ds2)\n  Rows: unreadable ("));
    EXPECT_TRUE(info.out.contains("Data set 3 (table ds3)\n  Rows: 2\n"));
    EXPECT_TRUE(info.out.contains("Comments:\n  still here\n"));
    EXPECT_TRUE(info.err.contains("data set 2 (ds2) could not be read")) << info.err.toStdString();

    // Local SQL still runs over the data sets that could be read.
    const CliRun query = runCli({"query", path("p.rcb"), "SELECT count(*) AS n FROM ds3"});
    // A query on a readable data set succeeds but warns about ds2, while querying ds2 itself
    // fails.
    EXPECT_EQ(query.exitCode, 0);
    EXPECT_EQ(query.outBytes, QByteArray("n\r\n2\r\n"));
    EXPECT_TRUE(query.err.contains("warning: data set 2 (ds2)"));
    EXPECT_EQ(runCli({"query", path("p.rcb"), "SELECT * FROM ds2"}).exitCode, 1);
}

TEST_F(Cli, InterruptedQueryRemovesItsTableFolder)
{
    ASSERT_EQ(runCli({"create", path("p.rcb"), "--sqlite", path("db.sqlite"), "--query",
                      "SELECT id FROM customers"})
                  .exitCode,
              0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
    for (const int signal : {SIGTERM, SIGINT}) { // SIGINT: Ctrl+C on the terminal
        QProcess process;
        // setsid runs the child in a new session, apart from the test's terminal and process
        // group.
        process.setChildProcessModifier([] { ::setsid(); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // TMPDIR points at an empty folder, so the check after the signal sees exactly what the
        // query left there.
        environment.insert("TMPDIR", path("tmp"));
        process.setProcessEnvironment(environment);
        // A statement that never ends on its own.
        process.start(ROWCRATE_CLI_PATH,
                      {"query", path("p.rcb"),
                       "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) "
                       "SELECT count(*) FROM r, ds1"});
        ASSERT_TRUE(process.waitForStarted());
        // Half a second lets the query open the package and start the endless statement before the
        // signal arrives.
        QThread::msleep(500);
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        // Both signals end in a normal exit with code 130, which is 128 + 2, the SIGINT number,
        // used for SIGTERM too. The tool therefore catches the signal, clears its table folder and
        // exits instead of being killed.
        EXPECT_EQ(process.exitCode(), 130);
        EXPECT_EQ(process.readAllStandardError(), "rowcrate: interrupted\n");
        EXPECT_TRUE(QDir(path("tmp")).isEmpty())
            << QDir(path("tmp"))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                   .join(' ')
                   .toStdString();
    }
}

// Summaries from other writers: empty lines after the definitions are read past; a stream that
// yields no datasetid column is no package and fails instead of listing no data sets.
TEST_F(Cli, InfoReadsPastEmptyLinesAndRefusesASummaryWithoutDatasetid)
{
    MemoryTable table;
    table.setFields({FieldDef::of("name", FieldType::WideString, 10)});
    table.setText(table.appendRow(), 0, QStringLiteral("one"));
    // One table serves as both data sets. The summary lists ids 0 and 1, and info must report both
    // even with empty lines after the field definitions.
    const QByteArray summary = RecordStream::write(test::summaryWithIds({0, 1}));
    test::writeRawPackageBytes(path("gap.rcb"), test::withEmptyLinesAfterDefinitions(summary),
                               {{0, &table}, {1, &table}});
    const CliRun gap = runCli({"info", path("gap.rcb")});
    EXPECT_EQ(gap.exitCode, 0) << gap.err.toStdString();
    EXPECT_TRUE(gap.out.contains("Data sets: 2\n")) << gap.out.toStdString();
    EXPECT_TRUE(gap.out.contains("Data set 2 (table ds2)\n  Rows: 1\n"));

    const struct {
        const char *label;
        QByteArray summary;
    } refused[] = {
        {"random bytes", test::noiseBytes(4000)},
        {"notes stream", RecordStream::write(PackageTables::makeNotesTable())},
    };
    // Neither random bytes nor a notes table yields a datasetid column. Both must fail with exit 1
    // and name that column, rather than report a package with no data sets.
    for (const auto &c : refused) {
        test::writeRawPackageBytes(path("odd.rcb"), c.summary, {{0, &table}});
        const CliRun info = runCli({"info", path("odd.rcb")});
        EXPECT_EQ(info.exitCode, 1) << c.label;
        EXPECT_FALSE(info.out.contains("Data sets: 0")) << c.label << "\n"
                                                        << info.out.toStdString();
        EXPECT_TRUE(info.err.contains("datasetid")) << c.label << "\n" << info.err.toStdString();
    }
}

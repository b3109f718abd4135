/*
 * Tests writing a MemoryTable as text lines and reading them back. RecordStream::write emits a
 * version line, a TABLEDEF block with one definition line per field and an empty INDEXDEF block,
 * then a header of captions and one quoted line per row. RecordStream::read parses those bytes
 * back into a MemoryTable. Helpers build two fixed layouts, read bytes back expecting success, and
 * compare two tables cell by cell. The tests pin the exact bytes, text escaping and quoting, the
 * six-bit text encoding, and round trips of every value class. They also cover tolerant line ends,
 * header matching by caption, AutoInc keys and error messages.
 */
#include "packages/record_stream.h"

#include <gtest/gtest.h>

using namespace rowcrate;

namespace {

// Builds an empty five-field layout: an AutoInc key, three integers and a string of size 1024.
// Tests either add rows to it or write only its definitions.
MemoryTable notesTable()
{
    MemoryTable t;
    t.setFields({FieldDef::of("ID", FieldType::AutoInc), FieldDef::of("resultsetid", FieldType::Integer),
                 FieldDef::of("rowindex", FieldType::Integer), FieldDef::of("colindex", FieldType::Integer),
                 FieldDef::of("notes", FieldType::String, 1024)});
    return t;
}

// Builds an empty layout of one integer and two memos. Written without rows, it gives the version
// line, the definitions and the header, and tests append hand-made data lines to that.
MemoryTable summaryTable()
{
    MemoryTable t;
    t.setFields({FieldDef::of("datasetid", FieldType::Integer), FieldDef::of("notes", FieldType::Memo),
                 FieldDef::of("sql", FieldType::Memo)});
    return t;
}

// Reads into a fresh table and records a failed read with EXPECT. The test then still compares
// whatever was filled in, and the stream's error text is printed.
MemoryTable readBack(const QByteArray &bytes)
{
    MemoryTable t;
    const RecordStreamResult r = RecordStream::read(bytes, t);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return t;
}

// Asserts equal field lists and row counts first, so the cell loop stays inside both tables. It
// then compares each cell's null flag as well as its value, reporting the row and column of any
// difference.
void expectSameCells(const MemoryTable &a, const MemoryTable &b)
{
    ASSERT_EQ(a.fields(), b.fields());
    ASSERT_EQ(a.rowCount(), b.rowCount());
    for (qsizetype r = 0; r < a.rowCount(); ++r) {
        for (int c = 0; c < a.fieldCount(); ++c) {
            EXPECT_EQ(a.isNull(r, c), b.isNull(r, c)) << "row " << r << " col " << c;
            EXPECT_EQ(a.value(r, c), b.value(r, c)) << "row " << r << " col " << c;
        }
    }
}

} // namespace

// Row 0 leaves notes NULL. Row 1 puts a percent sign in notes and a CR LF pair inside the SQL
// text.
TEST(RecordStream, WritesTheExactBytesOfASmallTable)
{
    MemoryTable t = summaryTable();
    qsizetype r = t.appendRow();
    t.setInt(r, 0, 0);
    t.setText(r, 2, u"x");
    r = t.appendRow();
    t.setInt(r, 0, -5);
    t.setText(r, 1, u"100%");
    t.setText(r, 2, u"SELECT *\r\nFROM t");

    // Every line is made of double-quoted fields and ends in CR LF. A definition line is a single
    // quoted field, so its inner quotes are doubled, and data lines end with a trailing comma. A
    // NULL is nothing between two commas. Text is escaped before quoting: "100%" becomes "100%%"
    // and CR LF becomes "%c%n", so no value breaks across lines.
    const QByteArray expected =
        "\"@@FILE VERSION@@\",\"251\"\r\n"
        "\"@@TABLEDEF START@@\"\r\n"
        "\"datasetid=Integer,0,\"\"datasetid\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"notes=Memo,0,\"\"notes\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"sql=Memo,0,\"\"sql\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"@@INDEXDEF START@@\"\r\n"
        "\"@@INDEXDEF END@@\"\r\n"
        "\"@@TABLEDEF END@@\"\r\n"
        "\"datasetid\",\"notes\",\"sql\",\r\n"
        "\"0\",,\"x\",\r\n"
        "\"-5\",\"100%%\",\"SELECT *%c%nFROM t\",\r\n";
    EXPECT_EQ(RecordStream::write(t), expected);
}

// After the width come REQ, RO and INV for required, readOnly and hidden, then Data. The label is
// quoted twice: once inside the definition and again when the whole line is quoted. So each quote
// in Label "q" becomes four quotes in the bytes.
TEST(RecordStream, DefinitionLinesCarryFlagsAndAttributes)
{
    MemoryTable t = notesTable();
    FieldDef f = FieldDef::of("Some Col", FieldType::String, 20);
    f.displayLabel = "Label \"q\"";
    f.required = true;
    f.readOnly = true;
    f.visible = false;
    f.displayWidth = 7;
    // Replaces the notesTable layout entirely, so the stream holds just these two definitions.
    t.setFields({FieldDef::of("resultsetid", FieldType::Integer), f});
    const QByteArray bytes = RecordStream::write(t);
    EXPECT_TRUE(bytes.contains("\"resultsetid=Integer,0,\"\"resultsetid\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"));
    EXPECT_TRUE(bytes.contains(
        "\"Some Col=String,20,\"\"Label \"\"\"\"q\"\"\"\"\"\",\"\"\"\",7,REQ,RO,INV,Data,\"\"\"\"\"\r\n"));
    // Reading the definitions back restores every attribute set above, as the comparison of whole
    // field lists shows.
    const MemoryTable back = readBack(bytes);
    EXPECT_EQ(back.fields(), t.fields());
}

// escapeText handles only percent, CR, LF and NUL. A double quote passes through it unchanged and
// is doubled by quote instead, so escaping and quoting stay separate steps.
TEST(RecordStream, EscapingAndQuotingExamples)
{
    struct Case {
        QString value;
        QString escaped;
    } cases[] = {
        {"100%", "100%%"},
        {"a\"b", "a\"b"},
        {"SELECT *\r\nFROM t", "SELECT *%c%nFROM t"},
        {QString(QChar(0)) + "z", "%0z"},
        {"plain", "plain"},
    };
    // Each case is checked both ways, so unescapeText undoes escapeText on every listed value.
    for (const Case &c : cases) {
        EXPECT_EQ(RecordStream::escapeText(c.value), c.escaped);
        EXPECT_EQ(RecordStream::unescapeText(c.escaped), c.value);
    }
    EXPECT_EQ(RecordStream::quote(u"a\"b"), QStringLiteral("\"a\"\"b\""));
    // Quoting empty text still gives two quote marks. The reader takes those as empty text, while
    // a field with no quotes at all reads as NULL.
    EXPECT_EQ(RecordStream::quote(u""), QStringLiteral("\"\""));
    // Pairs no writer makes are kept; a lone trailing "%" is dropped.
    EXPECT_EQ(RecordStream::unescapeText(u"50%x%"), QStringLiteral("50%x"));
}

// Tests the encoding of bytes as printable text in groups of six bits.
TEST(RecordStream, SixBitTextLengthsAndRoundTrip)
{
    // The output has one character per started group of six bits. So 8 input bits give 2
    // characters, 16 give 3 and 24 give 4.
    EXPECT_EQ(RecordStream::encodeSixBit(QByteArray()).size(), 0);
    EXPECT_EQ(RecordStream::encodeSixBit(QByteArray(1, '\xff')).size(), 2);
    EXPECT_EQ(RecordStream::encodeSixBit(QByteArray(2, '\xff')).size(), 3);
    EXPECT_EQ(RecordStream::encodeSixBit(QByteArray(3, '\xff')).size(), 4);
    // 0x01: bits 1,0,0,0,0,0 | 0,0 -> groups 1 and 0.
    EXPECT_EQ(RecordStream::encodeSixBit(QByteArray(1, '\x01')), QByteArray("! "));
    // 37 is odd, so i * 37 % 256 visits all 256 byte values in the first 256 steps. The 1000 bytes
    // therefore hold every value several times.
    QByteArray all;
    for (int i = 0; i < 1000; ++i)
        all.append(char(i * 37 % 256));
    // Lengths 0 to 4, 999 and 1000 cover each remainder of the length modulo 3. That way every way
    // the final group of bits can end gets decoded.
    for (int n : {0, 1, 2, 3, 4, 999, 1000})
        EXPECT_EQ(RecordStream::decodeSixBit(RecordStream::encodeSixBit(all.left(n))), all.left(n));
}

// Round-trips hard text values through the notes layout, then summary rows with memos.
TEST(RecordStream, NotesAndSummaryRoundTrip)
{
    MemoryTable notes = notesTable();
    // The values cover a comma, a quote with a percent, CR LF, lone LF and lone CR, a leading NUL,
    // and accented and symbol characters. One character lies outside the 16-bit range, and the
    // last value is a default-constructed QString.
    const QString tricky[] = {QString("a,b"), QString("quote \" and %"), QString("line1\r\nline2\nline3\r"),
                              QString(QChar(0)) + QStringLiteral("nul"), QStringLiteral("ünïcødé ✓ 𝄞"), QString()};
    int i = 0;
    for (const QString &s : tricky) {
        const qsizetype r = notes.appendRow();
        // The integer columns change with i, and -i makes colindex zero or negative, so signs are
        // written and read as well.
        notes.setInt(r, 1, i % 3);
        notes.setInt(r, 2, 1000 + i);
        notes.setInt(r, 3, -i);
        notes.setText(r, 4, s);
        ++i;
    }
    // One more row with only notes set, to NULL, beside the empty and default strings above.
    notes.setNull(notes.appendRow(), 4);
    expectSameCells(notes, readBack(RecordStream::write(notes)));

    MemoryTable summary = summaryTable();
    // Ids go 2, 0, 1, so a read that reordered rows would fail the comparison. Id 1 leaves sql
    // NULL, while the others hold CR LF and a percent sign.
    for (int id : {2, 0, 1}) {
        const qsizetype r = summary.appendRow();
        summary.setInt(r, 0, id);
        summary.setText(r, 1, QStringLiteral("notes of %1, with \"quotes\"").arg(id));
        if (id != 1)
            summary.setText(r, 2, QStringLiteral("SELECT *\r\n  FROM t%1 -- 100%").arg(id));
    }
    expectSameCells(summary, readBack(RecordStream::write(summary)));
}

// One column for each remaining value class, in five filled rows and one row of NULLs.
TEST(RecordStream, AllValueClassesRoundTrip)
{
    MemoryTable t;
    t.setFields({FieldDef::of("b", FieldType::Boolean), FieldDef::of("f", FieldType::Float),
                 FieldDef::of("big", FieldType::LargeInt), FieldDef::of("d", FieldType::Date),
                 FieldDef::of("tm", FieldType::Time), FieldDef::of("dt", FieldType::DateTime),
                 FieldDef::of("blob", FieldType::Blob), FieldDef::of("w", FieldType::WideMemo)});
    for (int n : {0, 1, 2, 3, 1000}) {
        const qsizetype r = t.appendRow();
        t.setBool(r, 0, n % 2);
        // 0.1 * n - 3.25e-7 has no exact binary form. The written text must carry enough digits
        // for the read value to compare equal.
        t.setFloat(r, 1, 0.1 * n - 3.25e-7);
        // Values next to the smallest qint64 need all 64 bits, more than a double holds exactly.
        t.setInt(r, 2, std::numeric_limits<qint64>::min() + n);
        // Dates are UTC midnights with a varying day. Times sit on 1970-01-01 with 0 to 3
        // milliseconds (n = 1000 gives 0). Date-times start at 23:59:58.007 on 1899-12-30 and move
        // n days forward.
        t.setDateTime(r, 3, QDateTime(QDate(2014, 3, 1 + n % 28), QTime(0, 0), Qt::UTC));
        t.setDateTime(r, 4, QDateTime(QDate(1970, 1, 1), QTime(13, 5, 9, n % 1000), Qt::UTC));
        t.setDateTime(r, 5, QDateTime(QDate(1899, 12, 30), QTime(23, 59, 58, 7), Qt::UTC).addDays(n));
        QByteArray bytes;
        // The blob holds bytes 0 to n - 1: empty for n = 0, and wrapping through all byte values
        // for n = 1000. The memo repeats é n times.
        for (int k = 0; k < n; ++k)
            bytes.append(char(k));
        t.setBytes(r, 6, bytes);
        t.setText(r, 7, QString(n, QChar(u'é')));
    }
    t.appendRow(); // all NULL
    expectSameCells(t, readBack(RecordStream::write(t)));
}

// Checks that CR LF, lone LF and lone CR line ends, and a missing final line end, all read the
// same rows.
TEST(RecordStream, ReadsTolerantly)
{
    // Two data lines follow a header-only write. Row 1 has nothing for notes and "" for sql, and
    // row 2 holds plain values.
    const QByteArray crlf = RecordStream::write(summaryTable()) + "\"1\",,\"\",\r\n\"2\",\"n\",\"s\",\r\n";
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    QByteArray noFinalEnd = crlf;
    // chop(2) removes only the final CR LF, so the last row ends at the end of the bytes.
    noFinalEnd.chop(2);
    for (const QByteArray &bytes : {crlf, lf, cr, noFinalEnd}) {
        const MemoryTable t = readBack(bytes);
        ASSERT_EQ(t.rowCount(), 2);
        EXPECT_EQ(t.intValue(0, 0), 1);
        EXPECT_TRUE(t.isNull(0, 1)) << "no quotes: NULL";
        EXPECT_FALSE(t.isNull(0, 2)) << "\"\" is the empty text";
        EXPECT_EQ(t.textValue(1, 2), u"s");
    }
}

TEST(RecordStream, HeaderMatchesLabelsIgnoringCaseAndSkipsUnknownColumns)
{
    QByteArray bytes = RecordStream::write(summaryTable());
    // The header now lists SQL, an unknown extra and DataSetId. Columns are therefore found by
    // caption, ignoring case, and not by position.
    bytes.replace("\"datasetid\",\"notes\",\"sql\",", "\"SQL\",\"extra\",\"DataSetId\",");
    // "the sql" goes to sql, "ignored" falls under the unknown column, and "7" goes to datasetid.
    // "beyond the header" has no caption and is dropped. notes is missing from the header and
    // stays NULL.
    bytes += "\"the sql\",\"ignored\",\"7\",\"beyond the header\",\r\n";
    const MemoryTable t = readBack(bytes);
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.intValue(0, 0), 7);
    EXPECT_TRUE(t.isNull(0, 1));
    EXPECT_EQ(t.textValue(0, 2), u"the sql");
}

TEST(RecordStream, AutoIncTakesTheStreamValue)
{
    QByteArray bytes = RecordStream::write(notesTable());
    // Row 1 sets the AutoInc key to 7. Row 2 leaves it empty, so that key stays NULL.
    bytes += "\"7\",\"0\",\"1\",\"2\",\"n\",\r\n,\"0\",\"1\",\"2\",\"m\",\r\n";
    MemoryTable t = readBack(bytes);
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.intValue(0, 0), 7);
    EXPECT_TRUE(t.isNull(1, 0));
    // A row appended after the read gets 8, continuing from the largest key that was read.
    EXPECT_EQ(t.intValue(t.appendRow(), 0), 8);
}

TEST(RecordStream, ErrorsAreReportedNotCrashed)
{
    MemoryTable t = summaryTable();
    // An empty stream counts as a good read and leaves the table untouched, including its three
    // fields.
    EXPECT_TRUE(RecordStream::read(QByteArray(), t).ok);
    EXPECT_EQ(t.fieldCount(), 3) << "an empty stream leaves the columns";

    // A definition with an unknown type name. The error names the type and quotes the whole
    // definition line.
    const QByteArray badTypeLine = "\"x=Cursor,0,\"\"x\"\",\"\"\"\",10,Data,\"\"\"\"\"";
    QByteArray badType = "\"@@TABLEDEF START@@\"\r\n" + badTypeLine + "\r\n\"@@TABLEDEF END@@\"\r\n";
    MemoryTable u;
    RecordStreamResult r = RecordStream::read(badType, u);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Unknown field type (Cursor) in CSV file. (%1)").arg(QString::fromUtf8(badTypeLine)));
    badType.replace("Cursor", "Nonsense");
    EXPECT_TRUE(RecordStream::read(badType, u).error.startsWith("Unknown field type (Nonsense)"));

    MemoryTable empty;
    // A version line alone brings no definitions, so reading into a table with no fields fails
    // with this message.
    r = RecordStream::read("\"@@FILE VERSION@@\",\"251\"\r\n", empty);
    EXPECT_EQ(r.error, QStringLiteral("Couldnt determine field count for load."));

    MemoryTable s;
    r = RecordStream::read(RecordStream::write(summaryTable()) + "\"1\",,,\r\n\"one\",,,\r\n", s);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("datasetid") && r.error.contains("line 11")) << r.error.toStdString();
    EXPECT_EQ(s.rowCount(), 1) << "rows before the bad line stay";
}

// Other writers of the format leave empty lines after the definitions; the header is still the
// next non-empty line, not a data row.
TEST(RecordStream, EmptyLinesAfterTheDefinitionsStillLeadToTheHeader)
{
    // definitions is the full write of the empty table, header included. headerAt marks where the
    // header begins, so gaps can be put just before it.
    const QByteArray definitions = RecordStream::write(summaryTable());
    const qsizetype headerAt = definitions.indexOf("\"datasetid\",\"notes\",\"sql\",");
    ASSERT_GT(headerAt, 0);
    struct Case {
        const char *label;
        QByteArray gap;
        const char *lineEnd;
    };
    const Case cases[] = {
        {"one empty line", "\r\n", "\r\n"},
        {"three empty lines", "\r\n\r\n\r\n", "\r\n"},
        {"LF only (a doubled end is one end)", "\n\n", "\n"},
        {"CR only, two", "\r\r", "\r"},
    };
    for (const Case &c : cases) {
        // The data lines also have an empty line between them, so empty lines among rows must be
        // skipped as well.
        QByteArray bytes = definitions.left(headerAt) + c.gap + definitions.mid(headerAt) +
                           "\"1\",\"n\",\"s\",\r\n\r\n\"2\",,,\r\n";
        // For the LF and CR cases, every CR LF in the definitions and the data becomes that line
        // end.
        if (QByteArray(c.lineEnd) != "\r\n")
            bytes.replace("\r\n", c.lineEnd);
        MemoryTable t;
        const RecordStreamResult r = RecordStream::read(bytes, t);
        ASSERT_TRUE(r.ok) << c.label << ": " << r.error.toStdString();
        ASSERT_EQ(t.rowCount(), 2) << c.label;
        EXPECT_EQ(t.intValue(0, 0), 1) << c.label;
        EXPECT_EQ(t.textValue(0, 1), u"n") << c.label;
        EXPECT_EQ(t.textValue(0, 2), u"s") << c.label;
        EXPECT_EQ(t.intValue(1, 0), 2) << c.label;
        // Row 2 has nothing for notes or sql, so both read as NULL.
        EXPECT_TRUE(t.isNull(1, 2)) << c.label;
    }

    // With the header moved first, the empty line must not turn the header into a data row
    // whose columns are taken in their defined order.
    QByteArray reordered =
        definitions.left(headerAt) + "\r\n\"sql\",\"datasetid\",\r\n\"x\",\"5\",\r\n";
    // The header comes after the empty line and names sql, then datasetid. So "x" goes to sql and
    // "5" to datasetid.
    MemoryTable t;
    ASSERT_TRUE(RecordStream::read(reordered, t).ok);
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.intValue(0, 0), 5);
    EXPECT_EQ(t.textValue(0, 2), u"x");
}

// A caption that spells one of the stream's markers is still the header, not a marker, so the
// first data row is not taken for the header.
TEST(RecordStream, CaptionsThatSpellAMarkerRoundTrip)
{
    // Each marker is tried in turn as the caption of the first column.
    for (const char *marker : {"@@FILE VERSION@@", "@@TABLEDEF START@@", "@@INDEXDEF START@@",
                               "@@INDEXDEF END@@", "@@TABLEDEF END@@"}) {
        MemoryTable t;
        FieldDef id = FieldDef::of("id", FieldType::Integer);
        // The id field's label is the marker text, so the header written for this table starts
        // with a cell that spells the marker.
        id.displayLabel = QString::fromLatin1(marker);
        t.setFields({id, FieldDef::of("name", FieldType::String, 20)});
        for (int i = 1; i <= 3; ++i) {
            const qsizetype row = t.appendRow();
            t.setInt(row, 0, i);
            t.setText(row, 1, QStringLiteral("row %1").arg(i));
        }
        expectSameCells(t, readBack(RecordStream::write(t)));
    }
}

/*
 * Streams one prepared SQLite statement's rows into a table file through TableFileWriter. It picks
 * field types from the declared column types and the values it sees. writeTable() seeds each
 * column's value record from the first row, decides the fields and runs pass(). pass() reads the
 * statement again from the start, writes every row and keeps each column's values and display
 * widths in the shared Column records. When the types decided at the end would change how a column
 * is stored, the first pass asks for one more run with those types; a second pass finishes with
 * what it wrote, and finishing builds the column layout.
 */
#include "cli/streamed_query.h"

#include "cli/source_column_typer.h"
#include "core/memory_table.h"
#include "core/number_text.h"
#include "core/row_identifier.h"
#include "packages/date_time_text.h"
#include "packages/table_file.h"
#include "packages/table_file_writer.h"
#include "query/column_content_scanner.h"
#include "query/column_layout.h"
#include "query/column_width_accumulator.h"
#include "query/column_width_fitter.h"

#include <QLocale>
#include <QStringDecoder>

#include <sqlite3.h>

namespace rowcrate
{

namespace
{

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

/// The text a text column holds for a number, as SourceDatabase stores it.
QByteArray numberText(sqlite3_stmt *s, int col)
{
    // Integers print in full decimal, e.g. 42 gives "42"; reals take the shortest 'g' form that
    // reads back to the same double, e.g. 0.1 gives "0.1", so toLatin1() keeps every character.
    if (sqlite3_column_type(s, col) == SQLITE_INTEGER)
        return QByteArray::number(sqlite3_column_int64(s, col));
    return QString::number(sqlite3_column_double(s, col), 'g', QLocale::FloatingPointShortest)
        .toLatin1();
}

/// UTF-8 the table file can take as it is: decoding and encoding it again gives the same bytes.
bool passesThrough(QByteArrayView utf8)
{
    // Text that starts with kByteOrderMark or holds invalid bytes is decoded and written with
    // setText() instead of as its raw bytes.
    return !utf8.startsWith(kByteOrderMark) && utf8.isValidUtf8();
}

/// ColumnContentScanner's estimate of a text's width, from its UTF-8 (valid, no mark).
qsizetype glyphWidth(QByteArrayView utf8, const ColumnContentScanner::GlyphWidths &glyphs)
{
    qsizetype width = 0;
    // Each ASCII byte adds its own width; a non-ASCII character counts once, at its lead byte, and
    // its continuation bytes (10xxxxxx) add nothing. A lead byte of 0xF0 or above starts a
    // four-byte sequence, which is a surrogate pair in UTF-16, so it counts twice to match the
    // QStringView overload, e.g. "aé" gives ascii['a'] plus one other.
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            width += glyphs.ascii[b];
        else if ((b & 0xC0) != 0x80)
            width += b >= 0xF0 ? 2 * glyphs.other : glyphs.other; // four bytes: two UTF-16 units
    }
    // Never below 1; callers that want 0 for an empty text test isEmpty() first.
    return std::max<qsizetype>(width, 1);
}

// The same estimate over UTF-16 units: each surrogate half counts as one other-width glyph.
qsizetype glyphWidth(QStringView text, const ColumnContentScanner::GlyphWidths &glyphs)
{
    qsizetype width = 0;
    for (const QChar c : text)
        width += c.unicode() < 128 ? glyphs.ascii[c.unicode()] : glyphs.other;
    return std::max<qsizetype>(width, 1);
}

/// Whether rows written for one field list are what the other would have written.
bool sameStoredForm(const FieldDef &a, const FieldDef &b)
{
    // Name, required flag, storage class and declared type must all match; a date-time column must
    // also keep its exact type.
    const StorageClass storage = storageClass(a.type);
    return a.name == b.name && a.required == b.required && storage == storageClass(b.type) &&
           qstrcmp(TableFile::declaredType(a.type), TableFile::declaredType(b.type)) == 0 &&
           (storage != StorageClass::DateTime || a.type == b.type);
}

} // namespace

// Per result column: facts read once from the statement, plus what each pass gathers and clears at
// its start.
struct StreamedQuery::Column {
    QString name;
    QByteArray declaredType;
    // Passed to addText() with every text value; set when the declared type names a date or time.
    bool checkDateTimes = false;
    SourceColumnTyper::Values values;
    // Longest text written for a number in a text column; decidedFields() adds it to maxTextLength
    // when the column mixes text and numbers.
    qsizetype longestNumberText = 0;
    // Candidate display texts by rank, fed only where wants(rank) is true; makeLayout() fits the
    // width from texts().
    ColumnWidthAccumulator widths{ColumnWidthFitter::kMeasuredTexts};
    QByteArray buffer;   ///< a converted value, until the row is stored
    MemoryTable scratch; ///< one cell, for the display texts of kept candidates
};

StreamedQuery::StreamedQuery(SourceDatabase &database, SourceDatabase::Statement statement,
                             ResultCheck check)
    : m_database(database), m_statement(std::move(statement)), m_check(std::move(check))
{
    // Names and declared types are read before any row; an expression column has no declared type,
    // so declaredType stays empty.
    sqlite3_stmt *s = m_statement.get();
    const int count = sqlite3_column_count(s);
    // One Column per result column in statement order; field i + 1 belongs to m_columns[i] because
    // field 0 is the row identifier.
    m_columns.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Column &c = m_columns[static_cast<size_t>(i)];
        c.name = QString::fromUtf8(sqlite3_column_name(s, i));
        c.declaredType = QByteArray(sqlite3_column_decltype(s, i));
        c.checkDateTimes = SourceColumnTyper::namesDateOrTime(c.declaredType);
    }
}

StreamedQuery::~StreamedQuery() = default;

std::vector<FieldDef> StreamedQuery::decidedFields() const
{
    std::vector<FieldDef> fields{
        FieldDef::of(QLatin1String(SourceDatabase::kRowIdField), FieldType::AutoInc)};
    for (const Column &c : m_columns) {
        // Copied, so the widened maxTextLength never reaches the column's own record.
        SourceColumnTyper::Values values = c.values;
        // E.g. number texts up to 12 bytes against plain texts up to 5 make maxTextLength 12.
        if (values.anyText && (values.anyInt || values.anyReal))
            values.maxTextLength = std::max(values.maxTextLength, c.longestNumberText);
        FieldDef f = SourceColumnTyper::decide(c.name, c.declaredType, values);
        // Checked against every field chosen before it, the row identifier included.
        f.name = uniqueFieldName(f.name, fields);
        fields.push_back(std::move(f));
    }
    return fields;
}

void StreamedQuery::makeLayout(const std::vector<FieldDef> &fields)
{
    ColumnLayout layout;
    layout.columns.resize(fields.size());
    for (size_t f = 0; f < fields.size(); ++f) {
        ColumnLayout::Column &column = layout.columns[f];
        // The row identifier gets a position but stays hidden and keeps the default width.
        const bool identifier = isRowIdentifierField(fields[f].name);
        column.ascending = true;
        column.visible = !identifier && fields[f].visible;
        column.sorted = false;
        column.position = static_cast<int>(f);
        // Here f is at least 1, since field 0 is the row identifier, so m_columns[f - 1] is the
        // column of fields[f].
        if (!identifier)
            column.width =
                ColumnWidthFitter::fittedWidth(fields[f].label(), m_columns[f - 1].widths.texts());
    }
    // layoutIni() stays unset until a pass finishes.
    m_layoutIni = layout.toIni();
}

bool StreamedQuery::writeTable(const QString &path, const QString &table, QString *errorText,
                               bool *storageFailed)
{
    // The first row's values stand for the rest until the rows say otherwise.
    sqlite3_stmt *s = m_statement.get();
    // Rewinds to the first row, since the statement may have been stepped before.
    sqlite3_reset(s);
    for (Column &c : m_columns)
        c.values = {};
    // Only the first row is read here. With an empty result (SQLITE_DONE) the values stay empty
    // and the declared types alone decide.
    const int first = sqlite3_step(s);
    if (first == SQLITE_ROW) {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            Column &c = m_columns[i];
            const int col = static_cast<int>(i);
            switch (sqlite3_column_type(s, col)) {
            case SQLITE_INTEGER:
                c.values.addInt(sqlite3_column_int64(s, col));
                break;
            case SQLITE_FLOAT:
                c.values.addReal();
                break;
            case SQLITE_TEXT:
                c.values.addText(
                    QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(s, col)),
                                   sqlite3_column_bytes(s, col)),
                    c.checkDateTimes);
                break;
            case SQLITE_BLOB:
                c.values.addBlob();
                break;
            // NULL tells nothing about the type.
            default:
                break;
            }
        }
    } else if (first != SQLITE_DONE) {
        // A failed step is reported as a query error, with storageFailed also set to true.
        m_queryError = m_database.errorText();
        if (errorText)
            *errorText = m_queryError;
        *storageFailed = true;
        return false;
    }
    std::vector<FieldDef> fields = decidedFields();
    Outcome outcome = pass(path, table, fields, errorText, storageFailed);
    // decidedFields() runs before pass() clears the values, so the retry uses everything the first
    // pass saw, not just the first row.
    if (outcome == Outcome::Retype)
        outcome = pass(path, table, decidedFields(), errorText, storageFailed);
    return outcome == Outcome::Done;
}

StreamedQuery::Outcome StreamedQuery::pass(const QString &path, const QString &table,
                                           const std::vector<FieldDef> &fields, QString *errorText,
                                           bool *storageFailed)
{
    // Counts across writeTable() calls; only pass number 1 may ask for a retype.
    ++m_passes;
    const ColumnContentScanner::GlyphWidths &glyphs = ColumnWidthFitter::defaultGlyphs();
    // Stateless: each cell is decoded on its own, with nothing carried over from the previous one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    std::vector<StorageClass> storage;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        c.values = {};
        c.longestNumberText = 0;
        c.widths = ColumnWidthAccumulator(ColumnWidthFitter::kMeasuredTexts);
        // The one-cell table formats date-times through MemoryTable::displayText(), as a stored
        // cell of this field would show.
        c.scratch.setFields({fields[i + 1]});
        c.scratch.appendRow();
        storage.push_back(storageClass(fields[i + 1].type));
    }
    TableFileWriter writer;
    // Write failures take their storageFailed flag from the writer and end the pass.
    const auto diskFailed = [&] {
        *storageFailed = writer.storageFailed();
        return Outcome::Failed;
    };
    if (!writer.open(path, table, fields, errorText))
        return diskFailed();

    sqlite3_stmt *s = m_statement.get();
    // Rewinds again, because writeTable() has already stepped past the first row.
    sqlite3_reset(s);
    qint64 rows = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // Row identifiers run 1, 2, 3 in read order; rows ends as the row count.
        writer.setInt(0, ++rows);
        for (size_t i = 0; i < m_columns.size(); ++i) {
            Column &c = m_columns[i];
            const int col = static_cast<int>(i);
            const int target = col + 1;
            const int type = sqlite3_column_type(s, col);
            // A NULL leaves the cell unset and adds no value or width.
            if (type == SQLITE_NULL)
                continue;
            QByteArrayView raw;
            switch (type) {
            case SQLITE_INTEGER:
                c.values.addInt(sqlite3_column_int64(s, col));
                break;
            case SQLITE_FLOAT:
                c.values.addReal();
                break;
            case SQLITE_TEXT:
                raw = QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(s, col)),
                                     sqlite3_column_bytes(s, col));
                c.values.addText(raw, c.checkDateTimes);
                break;
            default:
                raw = QByteArrayView(static_cast<const char *>(sqlite3_column_blob(s, col)),
                                     sqlite3_column_bytes(s, col));
                c.values.addBlob();
                break;
            }
            // The write follows the field's storage class, not the value's own SQLite type; the
            // sqlite3_column accessors convert between them.
            const bool isNumber = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
            switch (storage[i]) {
            case StorageClass::Int: {
                const qint64 value = sqlite3_column_int64(s, col);
                writer.setInt(target, value);
                const bool boolean = fields[target].type == FieldType::Boolean;
                // A boolean's rank is the length of "True" (4) or "False" (5).
                const qsizetype rank =
                    boolean ? (value != 0 ? 4 : 5) : ColumnContentScanner::integerLength(value);
                if (c.widths.wants(rank))
                    c.widths.add(rank, boolean ? QString::fromLatin1(value ? "True" : "False")
                                               : QString::number(value));
                break;
            }
            case StorageClass::Float: {
                const double value = sqlite3_column_double(s, col);
                writer.setFloat(target, value);
                const qsizetype rank = ColumnContentScanner::floatLength(value);
                if (c.widths.wants(rank))
                    c.widths.add(rank, NumberText::fromDouble(value));
                break;
            }
            case StorageClass::DateTime: {
                // A number in a date-time column, or text that does not parse, is written as 0
                // milliseconds.
                const qint64 msecs = isNumber ? 0 : DateTimeText::parse(raw).value_or(0);
                writer.setDateTime(target, msecs);
                const qsizetype rank =
                    ColumnContentScanner::dateTimeLength(fields[target].type, msecs);
                if (c.widths.wants(rank)) {
                    c.scratch.setDateTimeMsecs(0, 0, msecs);
                    c.widths.add(rank, c.scratch.displayText(0, 0));
                }
                break;
            }
            case StorageClass::Text: {
                if (isNumber) {
                    // c.buffer keeps the bytes alive until insertRow(); e.g. 1234567 gives 7 bytes
                    // toward longestNumberText.
                    c.buffer = numberText(s, col);
                    c.longestNumberText = std::max(c.longestNumberText, c.buffer.size());
                    writer.setUtf8(target, c.buffer);
                    const qsizetype rank = glyphWidth(QByteArrayView(c.buffer), glyphs);
                    if (c.widths.wants(rank))
                        c.widths.add(rank, QString::fromLatin1(c.buffer));
                } else if (passesThrough(raw)) {
                    writer.setUtf8(target, raw);
                    // Empty text ranks 0 instead of the minimum 1 that glyphWidth() returns.
                    const qsizetype rank = raw.isEmpty() ? 0 : glyphWidth(raw, glyphs);
                    if (c.widths.wants(rank))
                        c.widths.add(rank, decoder.decode(raw));
                } else {
                    // The stored text is whatever the decoder made of the bytes.
                    const QString text = decoder.decode(raw);
                    writer.setText(target, text);
                    const qsizetype rank =
                        text.isEmpty() ? 0 : glyphWidth(QStringView(text), glyphs);
                    if (c.widths.wants(rank))
                        c.widths.add(rank, text);
                }
                break;
            }
            case StorageClass::Bytes: {
                if (isNumber) {
                    // A number in a bytes column is stored as its text.
                    c.buffer = numberText(s, col);
                    raw = c.buffer;
                }
                writer.setBytes(target, raw);
                // The 8 counts "(" and " bytes)" around the number, e.g. 1500 bytes display as
                // "(1500 bytes)".
                const qsizetype rank = ColumnContentScanner::integerLength(raw.size()) + 8;
                if (c.widths.wants(rank))
                    c.widths.add(rank, QStringLiteral("(%1 bytes)").arg(raw.size()));
                break;
            }
            case StorageClass::None:
                break;
            }
        }
        if (!writer.insertRow(errorText))
            return diskFailed();
    }
    // Any step result other than SQLITE_DONE ends the loop as a query error.
    if (rc != SQLITE_DONE) {
        m_queryError = m_database.errorText();
        if (errorText)
            *errorText = m_queryError;
        *storageFailed = true;
        return Outcome::Failed;
    }
    // Set before the check, so rowCount() reports the rows even when the result is refused.
    m_rows = rows;
    if (m_check) {
        // columns leaves out the row identifier; a non-empty answer refuses the result.
        const QString refused = m_check(rows, static_cast<int>(m_columns.size()));
        if (!refused.isEmpty()) {
            m_queryError = refused;
            if (errorText)
                *errorText = refused;
            *storageFailed = true;
            return Outcome::Failed;
        }
    }
    // Types are decided again from everything this pass saw; if each stored form stays the same,
    // the rows stand as written.
    const std::vector<FieldDef> decided = decidedFields();
    bool same = true;
    for (size_t f = 0; f < fields.size() && same; ++f)
        same = sameStoredForm(fields[f], decided[f]);
    if (!same && m_passes == 1)
        return Outcome::Retype;
    // A second pass keeps what it wrote even if a changing query now suggests other types.
    const std::vector<FieldDef> &stored = same ? decided : fields;
    // finish() gets the final field list, which may differ from open()'s only in ways
    // sameStoredForm() ignores.
    if (!writer.finish(stored, errorText))
        return diskFailed();
    m_fields = stored;
    makeLayout(stored);
    return Outcome::Done;
}

} // namespace rowcrate

/*
 * Reads and writes one table of the table store as an SQLite file. write() turns each MemoryTable
 * field into a stored field, feeds the rows in display order through TableFileWriter, and leaves
 * the field list and the commit to the writer's finish(). read() first checks the raw file: its
 * header, and the schema entries counted by walking b-tree pages. It then opens the file
 * read-only, checks the schema (checkSchema) and the field list against the table's columns
 * (readFields), and refuses a row count the file size cannot hold. Finally it streams rows through
 * RowBatchReader into the output, one cell at a time via storeCell. rowCount() runs the same
 * checks and then counts, with a WorkBudget built from the file size held after opening.
 */
#include "packages/table_file.h"

#include "core/date_time_range.h"
#include "packages/date_time_text.h"
#include "packages/row_batch_reader.h"
#include "packages/sqlite_connection.h"
#include "packages/table_file_writer.h"
#include "packages/work_budget.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace rowcrate
{

namespace
{

// Name of the table holding the field list; checkSchema lets it stand beside the data table and
// readFields reads it. The writer spells the same name in its own SQL, so the two must change
// together.
constexpr char kFieldsTable[] = "rowcrate_fields";

// Messages use the TableStore translation context, the same one the writer's tr() uses.
QString tr(const char *text)
{
    return QCoreApplication::translate("TableStore", text);
}

// Sets the message only when a target is given and always returns false, so callers can write
// return fail(...); readFields calls it for the message alone and returns nullopt itself.
bool fail(QString *errorText, const QString &message)
{
    if (errorText)
        *errorText = message;
    return false;
}

QByteArray schemaPrefix(const QString &schema)
{
    return schema.isEmpty() ? QByteArray() : TableFile::quoted(schema) + '.';
}

// ORs every byte together and tests the high bit once at the end, so the loop has no branch per
// byte; size 0 leaves any at 0 and counts as ASCII.
bool isAscii(const char *text, qsizetype size)
{
    unsigned char any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= static_cast<unsigned char>(text[i]);
    return any < 0x80;
}

/// Stores one cell of a row as the reader fetched it; false for a date-time text that is no
/// date-time and for a number outside DateTimeRange.
bool storeCell(const RowBatchReader::Batch &batch, const RowBatchReader::Cell &cell,
               StorageClass storage, MemoryTable &out, qsizetype row, int col,
               std::vector<QChar> &buffer)
{
    using Cell = RowBatchReader::Cell;
    // Null, Int and Float cells return inside the switch; only Bytes cells go on to the text and
    // BLOB handling below.
    switch (cell.kind) {
    case Cell::Null:
        out.setNull(row, col); // an AutoInc column is filled by appendRow()
        return true;
    case Cell::Int:
        // A column of any storage other than DateTime takes the integer as it stands; only
        // date-time columns read it as milliseconds.
        if (storage != StorageClass::DateTime) {
            out.setInt(row, col, cell.value);
            return true;
        }
        // Any 64-bit number can stand in a date column; only the range is a date.
        if (!DateTimeRange::contains(cell.value))
            return false;
        // Plain milliseconds are what the writer stores when DateTimeText::format gives no text,
        // so both forms are read back.
        out.setDateTimeMsecs(row, col, cell.value);
        return true;
    case Cell::Float:
        out.setFloat(row, col, batch.floatAt(cell));
        return true;
    case Cell::Bytes:
        break;
    }
    // The cell's bytes are used by pointer and size only.
    const char *text = batch.bytesAt(cell);
    const auto bytes = static_cast<qsizetype>(cell.size);
    // BLOB columns keep the raw bytes unchanged, whatever they hold.
    if (storage == StorageClass::Bytes) {
        out.setBytes(row, col, QByteArrayView(text, bytes));
        return true;
    }
    // Date-time texts go through DateTimeText::parse; a text it refuses fails the whole read.
    if (storage == StorageClass::DateTime) {
        const auto msecs = DateTimeText::parse(QByteArrayView(text, bytes));
        if (!msecs)
            return false;
        out.setDateTimeMsecs(row, col, *msecs);
        return true;
    }
    if (isAscii(text, bytes)) {
        // Most texts are plain ASCII: widened without a decoder.
        if (buffer.size() < size_t(bytes))
            buffer.resize(size_t(bytes));
        std::transform(text, text + bytes, buffer.begin(),
                       [](char c) { return QChar(char16_t(uchar(c))); });
        out.setText(row, col, QStringView(buffer.data(), bytes));
        return true;
    }
    // Other texts are decoded as UTF-8. A stateless decoder made per cell carries no partial
    // sequence from one cell to the next, and ConvertInitialBom keeps a leading BOM as a character
    // instead of skipping it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
    // requiredSpace gives the worst case in UTF-16 units for that many bytes; appendToBuffer
    // returns the end of what it actually wrote, which may be shorter.
    const auto needed = static_cast<size_t>(decoder.requiredSpace(bytes));
    if (buffer.size() < needed)
        buffer.resize(needed);
    const QChar *end = decoder.appendToBuffer(buffer.data(), QByteArrayView(text, bytes));
    out.setText(row, col, QStringView(buffer.data(), end - buffer.data()));
    return true;
}

// Gives 0 both for an empty table and when the count cannot be prepared or stepped.
qint64 countRows(const SqliteConnection &db, const QString &table)
{
    const auto count = db.prepare("SELECT count(*) FROM " + TableFile::quoted(table), nullptr);
    if (!count || sqlite3_step(count.get()) != SQLITE_ROW)
        return 0;
    return sqlite3_column_int64(count.get(), 0);
}

} // namespace

// Anchored pattern of 1 to 64 ASCII letters, digits or underscores: e.g. sales_2 passes, while
// sales-2 and an empty name fail. The pattern is compiled once, on the first call.
bool TableFile::isValidTableName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return pattern.match(name).hasMatch();
}

std::vector<FieldDef> TableFile::storedFields(const std::vector<FieldDef> &fields)
{
    std::vector<FieldDef> stored;
    stored.reserve(fields.size());
    for (const FieldDef &f : fields) {
        // Each field is rebuilt through FieldDef::of, and only required is carried over from the
        // source.
        FieldDef s = FieldDef::of(f.name, f.type, f.size);
        s.required = f.required;
        // VarBytes columns are never written, since write() skips them. They are stored as text of
        // size 1, and as not required so the NULL they always hold passes NOT NULL.
        if (f.type == FieldType::VarBytes) {
            s.type = FieldType::String;
            s.size = 1;
            s.required = false;
        }
        stored.push_back(std::move(s));
    }
    return stored;
}

// Boolean, Date and Time get their own names; every other type is named by its storage class, so
// field types sharing a class share a declaration. StorageClass::None gives an empty type, which
// leaves the column without a declared type.
const char *TableFile::declaredType(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return "BOOLEAN";
    case FieldType::Date:
        return "DATE";
    case FieldType::Time:
        return "TIME";
    default:
        break;
    }
    switch (storageClass(type)) {
    case StorageClass::Int:
        return "INTEGER";
    case StorageClass::Float:
        return "REAL";
    case StorageClass::DateTime:
        return "DATETIME";
    case StorageClass::Text:
        return "TEXT";
    case StorageClass::Bytes:
        return "BLOB";
    case StorageClass::None:
        break;
    }
    return "";
}

// Doubles every embedded quote, so e.g. a"b becomes "a""b", then wraps the name in quotes as
// UTF-8. Every table, column, index and schema name in these files reaches SQL text this way.
QByteArray TableFile::quoted(QStringView identifier)
{
    QString text = identifier.toString();
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + text.toUtf8() + '"';
}

bool TableFile::write(const QString &path, const QString &table, const MemoryTable &source,
                      QString *errorText, bool *storageFailed,
                      const std::function<bool(qint64 done, qint64 total)> &progress)
{
    // Starts as true, so a return before the writer has classified anything counts as a storage
    // failure; failed() then replaces it with what the writer saw.
    if (storageFailed)
        *storageFailed = true;
    const std::vector<FieldDef> stored = storedFields(source.fields());
    TableFileWriter writer;
    // Reads the writer's classification of its last error at the moment of failure, and returns
    // false for direct use in return statements.
    const auto failed = [&] {
        if (storageFailed)
            *storageFailed = writer.storageFailed();
        return false;
    };
    if (!writer.open(path, table, stored, errorText))
        return failed();
    std::vector<int> columns; // VarBytes columns are never bound and so stay NULL
    // Collected once, so the per-row loop skips VarBytes columns without testing each field's
    // type.
    for (int col = 0; col < source.fieldCount(); ++col) {
        if (source.field(col).type != FieldType::VarBytes)
            columns.push_back(col);
    }
    // Rows go out in display order: rowAt maps a display position to the stored row it shows.
    for (qsizetype position = 0; position < source.rowCount(); ++position) {
        const qsizetype row = source.rowAt(position);
        for (const int col : columns) {
            // Null cells are not bound at all; insertRow clears the bindings after each row, so an
            // unbound parameter is inserted as NULL.
            if (source.isNull(row, col))
                continue;
            switch (storageClass(source.field(col).type)) {
            case StorageClass::Int:
                writer.setInt(col, source.intValue(row, col));
                break;
            case StorageClass::Float:
                writer.setFloat(col, source.floatValue(row, col));
                break;
            case StorageClass::DateTime:
                writer.setDateTime(col, source.dateTimeMsecs(row, col));
                break;
            case StorageClass::Text:
                writer.setText(col, source.textValue(row, col));
                break;
            case StorageClass::Bytes:
                writer.setBytes(col, source.bytesValue(row, col));
                break;
            case StorageClass::None:
                break;
            }
        }
        // The writer keeps bind errors and reports them here, so e.g. an oversize value fails at
        // this row's insert, not at its set call.
        if (!writer.insertRow(errorText))
            return failed();
        // Progress runs after every kProgressInterval rows written, e.g. after rows 65536, 131072
        // and so on; a final partial block gets no call.
        if (progress && (position + 1) % kProgressInterval == 0 &&
            !progress(position + 1, source.rowCount())) {
            // A cancel returns without finish(). The writer's destructor then abandons the file
            // and removes it, and storageFailed is false because the disk did not fail.
            if (errorText)
                *errorText = tr("The write was cancelled.");
            if (storageFailed)
                *storageFailed = false;
            return false;
        }
    }
    // finish() writes the field list from the same stored fields the table was created with, then
    // commits.
    if (!writer.finish(stored, errorText))
        return failed();
    if (storageFailed)
        *storageFailed = false;
    return true;
}

namespace
{

QString columnText(sqlite3_stmt *s, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, col)));
}

/// A table file is data: nothing in it may compute a value when it is read. Refuses generated
/// columns (computed on every read, with any built-in function, whatever the trust settings),
/// column defaults (they stand in for the values a short row lacks), and indexes on expressions
/// or with a WHERE clause (expressions in the schema, used by local SQL's planner).
bool checkNothingComputes(const SqliteConnection &db, const QByteArray &prefix,
                          const QString &table, QString *errorText)
{
    // table_xinfo also lists hidden columns, which table_info leaves out. Column 6 is the hidden
    // flag, nonzero for generated columns, and column 4 is the default value text.
    const auto columns =
        db.prepare("PRAGMA " + prefix + "table_xinfo(" + TableFile::quoted(table) + ')', errorText);
    if (!columns)
        return false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        const QString name = columnText(columns.get(), 1);
        if (sqlite3_column_int(columns.get(), 6) != 0)
            return fail(errorText,
                        tr("The column %1 of %2 is computed, not stored.").arg(name, table));
        // dflt_value is SQL NULL only when a column has no DEFAULT clause, so any declared default
        // is refused.
        if (sqlite3_column_type(columns.get(), 4) != SQLITE_NULL)
            return fail(errorText, tr("The column %1 of %2 has a default value.").arg(name, table));
    }
    // A step ending in anything but SQLITE_DONE is an engine error, reported with the engine's
    // message.
    if (rc != SQLITE_DONE)
        return fail(errorText, db.errorText());
    // Column 4 of index_list is the partial flag, set for an index with a WHERE clause.
    const auto indexes =
        db.prepare("PRAGMA " + prefix + "index_list(" + TableFile::quoted(table) + ')', errorText);
    if (!indexes)
        return false;
    while ((rc = sqlite3_step(indexes.get())) == SQLITE_ROW) {
        const QString index = columnText(indexes.get(), 1);
        if (sqlite3_column_int(indexes.get(), 4) != 0)
            return fail(errorText, tr("The index %1 of %2 has a WHERE clause.").arg(index, table));
        // Column 1 of index_xinfo is the indexed column number. -2 marks an expression, while -1
        // (the rowid) passes.
        const auto parts = db.prepare(
            "PRAGMA " + prefix + "index_xinfo(" + TableFile::quoted(index) + ')', errorText);
        if (!parts)
            return false;
        int partRc = SQLITE_ROW;
        while ((partRc = sqlite3_step(parts.get())) == SQLITE_ROW) {
            if (sqlite3_column_int(parts.get(), 1) == -2)
                return fail(errorText,
                            tr("The index %1 of %2 is built on an expression.").arg(index, table));
        }
        if (partRc != SQLITE_DONE)
            return fail(errorText, db.errorText());
    }
    if (rc != SQLITE_DONE)
        return fail(errorText, db.errorText());
    return true;
}

} // namespace

bool TableFile::checkSchema(const SqliteConnection &db, const QString &schema, const QString &table,
                            QString *errorText)
{
    // Lists every entry of the given database's schema; an empty schema means main.
    auto list = db.prepare("SELECT type, name, rootpage, sql FROM " + schemaPrefix(schema) +
                               "sqlite_schema",
                           errorText);
    if (!list)
        return false;
    sqlite3_stmt *s = list.get();
    bool found = false;
    QStringList tables;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const QString type = columnText(s, 0);
        const QString name = columnText(s, 1);
        const QString sql = columnText(s, 3);
        // Indexes are let through here and checked later by checkNothingComputes; a view, trigger
        // or any other type ends the check at once.
        if (type == QLatin1String("index"))
            continue;
        if (type != QLatin1String("table"))
            return fail(errorText, tr("The table file holds a %1 (%2).").arg(type, name));
        // A plain table has a real root page and SQL starting with CREATE TABLE. A virtual table
        // has root page 0 and starts with CREATE VIRTUAL TABLE, so it fails both tests.
        const bool plain = sqlite3_column_int64(s, 2) > 0 &&
                           sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive);
        // Names compare without regard to case. Besides the data table, only the field list and
        // names starting with sqlite_ pass, and each of those must still be plain.
        if (name.compare(table, Qt::CaseInsensitive) == 0) {
            if (!plain)
                return fail(errorText, tr("%1 is not a plain table.").arg(table));
            found = true;
        } else if (name.compare(QLatin1String(kFieldsTable), Qt::CaseInsensitive) != 0 &&
                   !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
            return fail(errorText, tr("The table file holds an unexpected table (%1).").arg(name));
        } else if (!plain) {
            return fail(errorText, tr("%1 is not a plain table.").arg(name));
        }
        // Every accepted table, the engine's own included, is queued for checkNothingComputes.
        tables << name;
    }
    if (rc != SQLITE_DONE)
        return fail(errorText, db.errorText());
    if (!found)
        return fail(errorText, tr("The table file holds no table %1.").arg(table));
    list.reset();
    const QByteArray prefix = schemaPrefix(schema);
    for (const QString &name : std::as_const(tables)) {
        if (!checkNothingComputes(db, prefix, name, errorText))
            return false;
    }
    return true;
}

std::optional<std::vector<FieldDef>> TableFile::readFields(const SqliteConnection &db,
                                                           const QString &schema,
                                                           const QString &table, QString *errorText)
{
    const QByteArray prefix = schemaPrefix(schema);
    // user_version must equal kFormatVersion, which the writer stamps at creation; any other
    // value, the default 0 included, is refused.
    const auto version = db.prepare("PRAGMA " + prefix + "user_version", errorText);
    if (!version || sqlite3_step(version.get()) != SQLITE_ROW) {
        fail(errorText, db.errorText());
        return std::nullopt;
    }
    if (sqlite3_column_int64(version.get(), 0) != kFormatVersion) {
        fail(errorText, tr("The table file has an unknown format version."));
        return std::nullopt;
    }
    // Prepared only to learn the table's column count and names; it is never stepped.
    const auto columns = db.prepare("SELECT * FROM " + prefix + quoted(table), errorText);
    if (!columns)
        return std::nullopt;
    const auto columnCount = static_cast<size_t>(sqlite3_column_count(columns.get()));
    // Rows come in position order, so the check below expects positions 0, 1, 2 and on, with no
    // gap or repeat.
    const auto list = db.prepare("SELECT position, name, type_code, size, required FROM " + prefix +
                                     kFieldsTable + " ORDER BY position",
                                 errorText);
    if (!list)
        return std::nullopt;
    std::vector<FieldDef> fields;
    sqlite3_stmt *s = list.get();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // type_code must lie in [0, kFieldTypeCount) so the cast gives a known FieldType, and size
        // in [0, INT_MAX] so it fits an int. A table of 3 columns refuses a fourth list row before
        // storing it.
        const qint64 code = sqlite3_column_int64(s, 2);
        const qint64 size = sqlite3_column_int64(s, 3);
        // A list longer than the table is damaged: stop before it fills the memory.
        if (sqlite3_column_int64(s, 0) != static_cast<qint64>(fields.size()) || code < 0 ||
            code >= kFieldTypeCount || size < 0 || size > INT_MAX || fields.size() >= columnCount) {
            fail(errorText, tr("The column list of the table file is damaged."));
            return std::nullopt;
        }
        FieldDef f = FieldDef::of(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))),
            static_cast<FieldType>(code), static_cast<int>(size));
        f.required = sqlite3_column_int64(s, 4) != 0;
        fields.push_back(std::move(f));
    }
    if (rc != SQLITE_DONE) {
        fail(errorText, db.errorText());
        return std::nullopt;
    }
    // Count and names must both match in order. Names compare exactly, so a list naming Price
    // against a column price is refused.
    bool match = columnCount == fields.size();
    for (size_t i = 0; match && i < fields.size(); ++i) {
        match = QString::fromUtf8(sqlite3_column_name(columns.get(), static_cast<int>(i))) ==
                fields[i].name;
    }
    if (!match) {
        fail(errorText, tr("The column list of the table file does not match its table."));
        return std::nullopt;
    }
    return fields;
}

namespace
{

// Reads width bytes from at as an unsigned big-endian number, e.g. bytes 02 00 with width 2 give
// 512; callers check the bounds first.
quint32 bigEndian(const QByteArray &bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

/// Entries of the file's schema table, counted on its raw b-tree pages up to `limit` + 1; -1
/// when the pages cannot be followed (the engine then reports the damage itself).
qint64 countSchemaEntries(QFile &file, qint64 limit)
{
    // The first 100 bytes are the SQLite file header.
    const QByteArray header = file.read(100);
    if (header.size() != 100)
        return -1;
    // The page size is the 2-byte field at offset 16, where 1 stands for 65536; it must be a power
    // of two from 512 to 65536, e.g. 4096.
    const quint32 pageSize = bigEndian(header, 16, 2) == 1 ? 65536 : bigEndian(header, 16, 2);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return -1;
    // Byte 20 is the reserved space at the end of each page; a cell pointer past the usable size
    // is refused below.
    const quint32 usable = pageSize - quint8(header[20]);
    // Only whole pages count, so a trailing partial page cannot be reached.
    const qint64 pageCount = file.size() / pageSize;
    // Depth-first walk from page 1, the root of the schema table. visited refuses any page reached
    // twice, so a loop in the tree ends with -1 instead of running on.
    std::vector<quint32> pending{1};
    QSet<quint32> visited;
    qint64 entries = 0;
    while (!pending.empty()) {
        const quint32 page = pending.back();
        pending.pop_back();
        if (page < 1 || page > pageCount || visited.contains(page))
            return -1;
        visited.insert(page);
        if (!file.seek(qint64(page - 1) * pageSize))
            return -1;
        const QByteArray bytes = file.read(pageSize);
        // Page 1 holds the file header first, so its b-tree header starts at byte 100.
        const qsizetype at = page == 1 ? 100 : 0;
        if (bytes.size() != qsizetype(pageSize))
            return -1;
        const quint8 type = quint8(bytes[at]);
        // The cell count is the 2-byte field at offset 3 of the page header.
        const quint32 cells = bigEndian(bytes, at + 3, 2);
        if (type == 0x0D) { // leaf of a table b-tree: one entry per cell
            entries += cells;
            // Stops as soon as the count passes limit, without reading more pages; the result is
            // then limit + 1 or more.
            if (entries > limit)
                return entries;
            continue;
        }
        // Only interior table pages (type 0x05) continue the walk; their 12-byte header plus 2
        // bytes per cell pointer must fit in the usable area.
        if (type != 0x05 || at + 12 + 2 * qsizetype(cells) > qsizetype(usable))
            return -1;
        // The right-most child's page number sits at offset 8 of the interior page header.
        pending.push_back(bigEndian(bytes, at + 8, 4));
        for (quint32 i = 0; i < cells; ++i) {
            // Each cell starts with the 4-byte page number of its left child, found at the cell's
            // offset from the page start.
            const quint32 cell = bigEndian(bytes, at + 12 + 2 * qsizetype(i), 2);
            if (cell + 4 > usable)
                return -1;
            pending.push_back(bigEndian(bytes, cell, 4));
        }
    }
    return entries;
}

} // namespace

// Runs before any engine opens the file. -1 from the count (a tree that cannot be walked) passes
// here and is left for the engine to report.
bool TableFile::checkFile(const QString &path, QString *errorText)
{
    if (!SqliteConnection::hasDatabaseHeader(path))
        return fail(errorText,
                    tr("The file %1 is not a table file.").arg(QFileInfo(path).fileName()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(errorText, file.errorString());
    if (countSchemaEntries(file, kMaxSchemaEntries) > kMaxSchemaEntries)
        return fail(
            errorText,
            tr("The table file holds more than %1 tables and indexes.").arg(kMaxSchemaEntries));
    return true;
}

qint64 TableFile::rowCount(const QString &path, const QString &table)
{
    // Every failure gives -1; messages are dropped because each step gets a null errorText.
    if (!checkFile(path, nullptr))
        return -1;
    SqliteConnection db;
    if (!db.openReadOnly(path, nullptr))
        return -1;
    // The budget is held until return, so the checks and the count all run under it.
    const WorkBudget budget(db.handle(), QFileInfo(path).size());
    if (!checkSchema(db, QString(), table, nullptr) || !readFields(db, QString(), table, nullptr))
        return -1;
    return countRows(db, table);
}

bool TableFile::read(const QString &path, const QString &table, MemoryTable &out,
                     const Progress &progress, QString *errorText)
{
    // Clearing first means every failure, the early ones included, leaves out without fields or
    // rows.
    out.setFields({});
    if (!checkFile(path, errorText))
        return false;
    SqliteConnection db;
    if (!db.openReadOnly(path, errorText))
        return false;
    // Held for the whole read; when the engine stops early, budget.exhausted() tells a read cut
    // off for too much work apart from other errors.
    const WorkBudget budget(db.handle(), QFileInfo(path).size());
    if (!checkSchema(db, QString(), table, errorText))
        return false;
    auto fields = readFields(db, QString(), table, errorText);
    if (!fields)
        return false;
    // NOT INDEXED: rows come in rowid order even if someone added an index.
    const auto select = db.prepare("SELECT * FROM " + quoted(table) + " NOT INDEXED", errorText);
    if (!select)
        return false;

    // Every cell of a stored row takes at least a byte of its record; a table that claims more
    // cells than its file has bytes stands on rows too short for its columns, which the engine
    // fills in without reading anything.
    const qint64 rows = countRows(db, table);
    const qint64 fileSize = QFileInfo(path).size();
    // E.g. a 4096-byte file with 8 columns may claim at most 512 rows, and 513 are refused; a
    // table with no fields skips the test.
    if (!fields->empty() && rows > fileSize / static_cast<qint64>(fields->size()))
        return fail(errorText, tr("The table file of %1 is damaged: %2 rows of %3 columns cannot "
                                  "fit in its %4 bytes.")
                                   .arg(table)
                                   .arg(rows)
                                   .arg(fields->size())
                                   .arg(fileSize));

    // The storage classes are taken before the fields move into out; RowBatchReader also fetches
    // cells by them.
    std::vector<StorageClass> storage;
    for (const FieldDef &f : *fields)
        storage.push_back(storageClass(f.type));
    out.setFields(std::move(*fields));
    // Reserves for the counted rows; a failed count gives 0, which only skips the reservation.
    out.reserveRows(static_cast<size_t>(rows));

    // The engine decodes the next rows on a thread of its own while these are stored.
    RowBatchReader reader(select.get(), storage);
    std::vector<QChar> buffer;
    qint64 bytesSinceProgress = 0;
    while (const RowBatchReader::Batch *batch = reader.next()) {
        for (qsizetype r = 0; r < batch->rows; ++r) {
            // The row is appended before its cells are stored, so on failure row + 1 is the
            // 1-based number of the row at fault.
            const qsizetype row = out.appendRow();
            for (int col = 0; col < out.fieldCount(); ++col) {
                if (!storeCell(*batch, batch->cell(r, col), storage[static_cast<size_t>(col)], out,
                               row, col, buffer)) {
                    const QString message =
                        tr("Row %1 of %2 holds an invalid date-time in column %3.")
                            .arg(row + 1)
                            .arg(table, out.field(col).name);
                    out.setFields({});
                    return fail(errorText, message);
                }
            }
            // Progress runs when the row count reaches a multiple of kProgressInterval or when
            // kProgressBytes of weight have gathered since the last report, whichever comes first;
            // e.g. 1 KB rows report about every 16384 rows.
            bytesSinceProgress += batch->weights[static_cast<size_t>(r)];
            // Wide rows report by the bytes read, so a stop is seen within a few MB of work.
            if (out.rowCount() % kProgressInterval != 0 && bytesSinceProgress < kProgressBytes)
                continue;
            bytesSinceProgress = 0;
            if (progress && !progress(out.rowCount())) {
                out.setFields({});
                return fail(errorText, tr("Reading %1 was cancelled.").arg(table));
            }
        }
    }
    // Anything but SQLITE_DONE means the rows stopped early, and out is emptied.
    const int rc = reader.resultCode();
    if (rc != SQLITE_DONE) {
        // The failed row is the one after the last row stored.
        const qsizetype failedRow = out.rowCount() + 1;
        out.setFields({});
        // SQLITE_TOOBIG comes from the kMaxValueBytes limit every connection sets; the message
        // gives it in MB, e.g. 64.
        if (rc == SQLITE_TOOBIG)
            return fail(errorText,
                        tr("Row %1 of %2 is larger than %3 MB, the most a table file can hold.")
                            .arg(failedRow)
                            .arg(table)
                            .arg(SqliteConnection::kMaxValueBytes >> 20));
        return fail(errorText, budget.exhausted()
                                   ? tr("The table file of %1 is damaged.").arg(table)
                                   : db.errorText());
    }
    // A last report with the full count, even if it falls on an interval just reported; its result
    // is ignored because the read is complete.
    if (progress)
        progress(out.rowCount());
    return true;
}

} // namespace rowcrate

/*
 * Builds a table file in one transaction. open() replaces any file at path, creates the database
 * with journaling and syncs off, stamps application_id and user_version, begins a transaction,
 * creates the data table and prepares one INSERT. For each row, callers bind cells with the set*
 * calls and then call insertRow(); bind failures are recorded and surface there. finish() appends
 * the field list table and commits. Destruction or a new open() before finish() goes through
 * abandon(), which closes the connection and deletes the file; m_lastError keeps the engine code
 * for storageFailed().
 */
#include "packages/table_file_writer.h"

#include "packages/date_time_text.h"
#include "packages/sqlite_connection.h"
#include "packages/table_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringEncoder>

#include <sqlite3.h>

namespace rowcrate
{

namespace
{

QString tr(const char *text)
{
    return QCoreApplication::translate("TableStore", text);
}

/// Errors the rows cause, as against errors of the file system or of memory.
bool isDataError(int code)
{
    switch (code) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return true;
    default:
        return false;
    }
}

// E.g. a required Int-class field a and a Boolean field b in table t give CREATE TABLE "t" ("a"
// INTEGER NOT NULL, "b" BOOLEAN).
QByteArray createTableSql(const QString &table, const std::vector<FieldDef> &fields)
{
    QByteArray sql = "CREATE TABLE " + TableFile::quoted(table) + " (";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            sql += ", ";
        sql += TableFile::quoted(fields[i].name) + ' ' + TableFile::declaredType(fields[i].type);
        if (fields[i].required)
            sql += " NOT NULL";
    }
    return sql + ')';
}

// One placeholder per column, e.g. 3 columns give VALUES (?, ?, ?); parameters are numbered from
// 1, hence col + 1 in the setters.
QByteArray insertSql(const QString &table, size_t columns)
{
    QByteArray sql = "INSERT INTO " + TableFile::quoted(table) + " VALUES (";
    for (size_t i = 0; i < columns; ++i)
        sql += i == 0 ? "?" : ", ?";
    return sql + ')';
}

// Encodes into the caller's buffer and binds with SQLITE_STATIC, so the buffer must stay untouched
// until the statement is stepped.
int bindUtf16(sqlite3_stmt *s, int param, QStringView text, QByteArray &buffer)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    buffer.resize(encoder.requiredSpace(text.size()));
    char *end = encoder.appendToBuffer(buffer.data(), text);
    // A zero-length text with a non-null pointer is '' rather than NULL.
    return sqlite3_bind_text64(s, param, buffer.constData(),
                               static_cast<sqlite3_uint64>(end - buffer.constData()),
                               SQLITE_STATIC, SQLITE_UTF8);
}

/// The error for a row (0-based) holding a value, or being as a whole, above the engine's limit.
QString tooBig(qint64 row, const QString &column)
{
    const QString limit = QStringLiteral("%1 MB").arg(SqliteConnection::kMaxValueBytes >> 20);
    if (column.isEmpty())
        return tr("Row %1 is larger than %2, the most a table file can hold in one row.")
            .arg(row + 1)
            .arg(limit);
    return tr("Row %1 holds a value larger than %2 in column %3, the most a table file can hold.")
        .arg(row + 1)
        .arg(limit, column);
}

} // namespace

struct TableFileWriter::Statement {
    SqliteConnection::Statement handle;
};

TableFileWriter::TableFileWriter() = default;

TableFileWriter::~TableFileWriter()
{
    abandon();
}

// The insert statement is finalised before the connection closes. The file is removed only while a
// connection is held, so after finish() nothing is deleted.
void TableFileWriter::abandon()
{
    m_insert.reset();
    if (m_db) {
        m_db->close();
        m_db.reset();
        QFile::remove(m_path);
    }
}

// Records the engine's current error code and message; without a connection, the message set by
// the failed call stays.
bool TableFileWriter::fail(QString *errorText)
{
    if (m_db && m_db->isOpen())
        m_lastError = sqlite3_errcode(m_db->handle());
    if (errorText && m_db)
        *errorText = m_db->errorText();
    return false;
}

bool TableFileWriter::storageFailed() const
{
    return !isDataError(m_lastError);
}

bool TableFileWriter::open(const QString &path, const QString &table,
                           const std::vector<FieldDef> &fields, QString *errorText)
{
    // Resets all per-file state, so one writer can build several files in turn.
    abandon();
    m_lastError = 0;
    m_bindError = 0;
    m_bindColumn = -1;
    m_rows = 0;
    // An existing file is removed first, so the new database starts empty.
    if (QFile::exists(path) && !QFile::remove(path)) {
        if (errorText)
            *errorText = tr("The file %1 cannot be replaced.").arg(path);
        return false;
    }
    m_path = path;
    m_fields = fields;
    m_db = std::make_unique<SqliteConnection>();
    // The partly created file is removed here, because abandon() only removes it while m_db is
    // held.
    if (!m_db->openForWriting(path, errorText)) {
        m_db.reset();
        QFile::remove(path);
        return false;
    }
    // A fresh file that is deleted on failure needs neither journal nor syncs.
    const QByteArray setup =
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
        "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-65536; "
        "PRAGMA application_id=" +
        QByteArray::number(TableFile::kApplicationId) +
        "; PRAGMA user_version=" + QByteArray::number(TableFile::kFormatVersion) + ";";
    // BEGIN makes the table, every row and the field list one transaction, committed only in
    // finish().
    if (!m_db->exec(setup.constData(), errorText) || !m_db->exec("BEGIN", errorText) ||
        !m_db->exec(createTableSql(table, fields).constData(), errorText))
        return fail(errorText);
    m_insert = std::make_unique<Statement>();
    m_insert->handle = m_db->prepare(insertSql(table, fields.size()), errorText);
    if (!m_insert->handle)
        return fail(errorText);
    // One encoding buffer per column, because each text binding lives in its buffer until the row
    // is stepped.
    m_buffers.assign(fields.size(), QByteArray());
    return true;
}

// Keeps only the first failing bind and its column, for insertRow to report.
void TableFileWriter::bound(int col, int rc)
{
    if (rc != SQLITE_OK && m_bindError == SQLITE_OK) {
        m_bindError = rc;
        m_bindColumn = col;
    }
}

void TableFileWriter::setInt(int col, qint64 value)
{
    bound(col, sqlite3_bind_int64(m_insert->handle.get(), col + 1, value));
}

void TableFileWriter::setFloat(int col, double value)
{
    bound(col, sqlite3_bind_double(m_insert->handle.get(), col + 1, value));
}

// A length of 0 from DateTimeText::format means no text form, so the raw milliseconds are stored
// as an integer. SQLITE_TRANSIENT copies the stack text before it goes out of scope.
void TableFileWriter::setDateTime(int col, qint64 msecs)
{
    char text[DateTimeText::kMaxLength];
    const int length = DateTimeText::format(m_fields[static_cast<size_t>(col)].type, msecs, text);
    if (length == 0)
        bound(col, sqlite3_bind_int64(m_insert->handle.get(), col + 1, msecs));
    else
        bound(col, sqlite3_bind_text(m_insert->handle.get(), col + 1, text, length,
                                     SQLITE_TRANSIENT));
}

void TableFileWriter::setText(int col, QStringView text)
{
    bound(col, bindUtf16(m_insert->handle.get(), col + 1, text,
                         m_buffers[static_cast<size_t>(col)]));
}

// A null view binds the empty string, so it stores '' rather than NULL; the bytes are bound
// SQLITE_STATIC and must outlive the step.
void TableFileWriter::setUtf8(int col, QByteArrayView utf8)
{
    bound(col, sqlite3_bind_text64(m_insert->handle.get(), col + 1,
                                   utf8.isNull() ? "" : utf8.data(),
                                   static_cast<sqlite3_uint64>(utf8.size()), SQLITE_STATIC,
                                   SQLITE_UTF8));
}

// An empty view binds a zero-length BLOB, not NULL.
void TableFileWriter::setBytes(int col, QByteArrayView bytes)
{
    bound(col, sqlite3_bind_blob64(m_insert->handle.get(), col + 1,
                                   bytes.isEmpty() ? "" : bytes.data(),
                                   static_cast<sqlite3_uint64>(bytes.size()), SQLITE_STATIC));
}

bool TableFileWriter::insertRow(QString *errorText)
{
    sqlite3_stmt *s = m_insert->handle.get();
    // A failed bind stops the row before stepping; an oversize value is reported with its row and
    // column name.
    if (m_bindError != SQLITE_OK) {
        m_lastError = m_bindError;
        if (errorText)
            *errorText = m_bindError == SQLITE_TOOBIG
                             ? tooBig(m_rows, m_fields[static_cast<size_t>(m_bindColumn)].name)
                             : m_db->errorText();
        return false;
    }
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
        fail(errorText);
        // A whole row over the limit gets the row message, which names no column.
        if (rc == SQLITE_TOOBIG && errorText)
            *errorText = tooBig(m_rows, QString());
        // Resetting after a failure as well keeps the statement able to step again.
        sqlite3_reset(s);
        return false;
    }
    sqlite3_reset(s);
    // Clearing makes the next row's unbound columns NULL, which write() relies on for null cells.
    sqlite3_clear_bindings(s);
    ++m_rows;
    return true;
}

// fields must be the list open() created the table with, because readFields compares it with the
// columns by position and name.
bool TableFileWriter::finish(const std::vector<FieldDef> &fields, QString *errorText)
{
    m_insert.reset();
    if (!m_db->exec("CREATE TABLE rowcrate_fields (position INTEGER PRIMARY KEY, name TEXT NOT "
                    "NULL, type_code INTEGER NOT NULL, type_name TEXT NOT NULL, size INTEGER NOT "
                    "NULL, required INTEGER NOT NULL)",
                    errorText))
        return fail(errorText);
    const auto insert =
        m_db->prepare("INSERT INTO rowcrate_fields VALUES (?, ?, ?, ?, ?, ?)", errorText);
    if (!insert)
        return fail(errorText);
    QByteArray buffer;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        sqlite3_stmt *s = insert.get();
        // Positions count from 0, as readFields expects.
        sqlite3_bind_int64(s, 1, static_cast<qint64>(i));
        bindUtf16(s, 2, f.name, buffer);
        sqlite3_bind_int(s, 3, static_cast<int>(f.type));
        // Only readers of the file see type_name; readFields uses type_code.
        const QByteArray typeName = fieldTypeName(f.type).toUtf8();
        sqlite3_bind_text(s, 4, typeName.constData(), static_cast<int>(typeName.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 5, f.size);
        sqlite3_bind_int(s, 6, f.required ? 1 : 0);
        if (sqlite3_step(s) != SQLITE_DONE)
            return fail(errorText);
        sqlite3_reset(s);
    }
    if (!m_db->exec("COMMIT", errorText))
        return fail(errorText);
    // Closing and dropping m_db after COMMIT keeps the destructor's abandon() from deleting the
    // finished file.
    m_db->close();
    m_db.reset();
    return true;
}

} // namespace rowcrate

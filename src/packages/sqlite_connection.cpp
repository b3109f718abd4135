/*
 * Wraps a single database engine connection. open() first closes any previous handle, configures
 * the runtime, opens with NOMUTEX and caps the length of values. The read-only and in-memory
 * variants then pass through applyUntrustedSettings(), which closes the handle on any failure, so
 * a half-configured connection is never left open. prepare() and exec() report errors through an
 * optional string. Two static helpers inspect a file's header bytes without opening a connection.
 */
#include "packages/sqlite_connection.h"

#include "core/sqlite_runtime.h"

#include <QFile>
#include <QtEndian>
#include <QUrl>

#include <sqlite3.h>

namespace rowcrate
{

void SqliteConnection::StatementDeleter::operator()(sqlite3_stmt *statement) const
{
    // sqlite3_finalize accepts null, so an empty Statement can be destroyed.
    sqlite3_finalize(statement);
}

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::close()
{
    if (m_db == nullptr)
        return;
    // With the _v2 close, statements that are still unfinalized keep the connection alive until
    // they are finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

QString SqliteConnection::errorText() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

bool SqliteConnection::open(const QByteArray &name, int flags, QString *errorText)
{
    close();
    SqliteRuntime::configure();
    // NOMUTEX turns off the engine's own locking, so only one thread at a time may use this
    // connection.
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // Limits the size of any string, blob or row this connection will create or read.
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        return true;
    }
    if (errorText)
        *errorText = m_db ? this->errorText() : QString::fromUtf8(sqlite3_errstr(rc));
    // Releases a handle that was allocated even though opening failed.
    close();
    return false;
}

bool SqliteConnection::openForWriting(const QString &path, QString *errorText)
{
    return open(QFile::encodeName(path), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, errorText);
}

bool SqliteConnection::openReadOnly(const QString &path, QString *errorText)
{
    // SQLITE_OPEN_URI is needed for the "file:" form built by readOnlyUri().
    return open(readOnlyUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, errorText) &&
           applyUntrustedSettings(errorText);
}

bool SqliteConnection::openMemory(QString *errorText)
{
    return open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, errorText) &&
           applyUntrustedSettings(errorText);
}

bool SqliteConnection::applyUntrustedSettings(QString *errorText)
{
    // Nothing a table file carries may run code: no triggers, no views, no
    // functions with side effects from its schema, no shadow-table writes.
    struct Setting {
        int op;
        int value;
    };
    static constexpr Setting kSettings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
        {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const Setting &s : kSettings) {
        // The trailing null is the optional output pointer for the resulting setting.
        if (sqlite3_db_config(m_db, s.op, s.value, nullptr) != SQLITE_OK) {
            if (errorText)
                *errorText = this->errorText();
            close();
            return false;
        }
    }
    // cell_size_check makes the engine check the sizes of cells in each page it reads, and
    // mmap_size=0 turns off memory-mapped reads.
    if (!exec("PRAGMA cell_size_check=ON; PRAGMA mmap_size=0;", errorText)) {
        close();
        return false;
    }
    return true;
}

SqliteConnection::Statement SqliteConnection::prepare(QByteArrayView sql, QString *errorText,
                                                      qsizetype *tail) const
{
    sqlite3_stmt *statement = nullptr;
    const char *rest = nullptr;
    const int rc =
        sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &statement, &rest);
    if (tail)
        *tail = rest ? rest - sql.data() : sql.size();
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        if (errorText)
            *errorText = this->errorText();
        return {};
    }
    // Empty or comment-only SQL succeeds with a null statement; clearing the error lets the caller
    // tell this apart from a failure.
    if (statement == nullptr && errorText)
        errorText->clear();
    return Statement(statement);
}

bool SqliteConnection::exec(const char *sql, QString *errorText) const
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (errorText)
        *errorText = message ? QString::fromUtf8(message) : this->errorText();
    sqlite3_free(message);
    return false;
}

// For example, "/a b/t.db" becomes "file:/a%20b/t.db?mode=ro&immutable=1"; a "?" or "#" in the
// path is encoded too, so it cannot start the query.
QByteArray SqliteConnection::readOnlyUri(const QString &path)
{
    // immutable: the engine takes no locks and never looks for a journal next
    // to the file, so a stray hot journal in the folder cannot be replayed.
    return "file:" + QUrl::toPercentEncoding(path, "/") + "?mode=ro&immutable=1";
}

bool SqliteConnection::hasDatabaseHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static constexpr char kHeader[] = "SQLite format 3"; // with its terminating zero: 16 bytes
    // A file shorter than 16 bytes gives a shorter array and fails the comparison.
    return file.read(16) == QByteArray(kHeader, 16);
}

bool SqliteConnection::storesUtf16Text(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(56))
        return false;
    const QByteArray field = file.read(4); // big-endian: 1 UTF-8, 2 UTF-16le, 3 UTF-16be
    if (field.size() != 4)
        return false;
    // The field is a big-endian 32-bit number, so 00 00 00 02 reads as 2.
    const auto encoding = qFromBigEndian<quint32>(field.constData());
    return encoding == 2 || encoding == 3;
}

} // namespace rowcrate

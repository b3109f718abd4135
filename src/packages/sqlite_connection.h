#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace rowcrate
{

/// One owned SQLite connection, closed on destruction (pending statements are
/// finalised by their own Statement handles first).
///
/// openReadOnly() and openMemory() apply the settings used for files that come
/// from outside: defensive mode, untrusted schema, no triggers, views or
/// extensions, cell size checks and no memory-mapped I/O. Every connection
/// refuses values (and rows) above kMaxValueBytes, so table files are never
/// written with a value their readers refuse. Errors come back as false plus
/// the engine's message text.
class SqliteConnection
{
  public:
    /// The largest text or BLOB value, and row, a connection reads or makes.
    static constexpr int kMaxValueBytes = 64 << 20;

    struct StatementDeleter {
        void operator()(sqlite3_stmt *statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    /// Creates (or opens) a file for writing by this program only.
    bool openForWriting(const QString &path, QString *errorText);
    /// Opens an untrusted file read-only; the file must not change while open.
    bool openReadOnly(const QString &path, QString *errorText);
    /// An empty in-memory database for attaching untrusted files read-only.
    bool openMemory(QString *errorText);
    void close();

    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }
    QString errorText() const;

    /// Prepares the first statement of sql; an empty handle on failure (and
    /// for text without a statement). tail, if given, receives the offset of
    /// the text after the statement.
    Statement prepare(QByteArrayView sql, QString *errorText, qsizetype *tail = nullptr) const;
    bool exec(const char *sql, QString *errorText) const;

    /// A "file:" URI naming path read-only and immutable.
    static QByteArray readOnlyUri(const QString &path);
    /// Whether the file starts with the SQLite database header.
    static bool hasDatabaseHeader(const QString &path);
    /// Whether the database file at path stores its text in UTF-16 (the
    /// encoding field of its header); false for UTF-8 and unreadable files.
    static bool storesUtf16Text(const QString &path);

  private:
    bool open(const QByteArray &name, int flags, QString *errorText);
    bool applyUntrustedSettings(QString *errorText);

    sqlite3 *m_db = nullptr;
};

} // namespace rowcrate

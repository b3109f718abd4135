#pragma once

#include "core/memory_table.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace rowcrate
{

class SqliteConnection;
class TableFolderLock;

/// The embedded table store: a folder of table files and an SQL engine over them.
///
/// Owns its table folder and deletes it, with everything in it, when destroyed.
/// A table named N is the file "N.nx1" of the folder (layout: TableFile). The
/// engine is an in-memory SQLite database that keeps nothing in the folder, so
/// after closeAll() the folder holds exactly the table files.
///
/// Local SQL (openQuery) sees every table of the folder by its bare name. The
/// engine attaches at most attachLimit() files at once: a table is attached,
/// read-only and as the schema of its own name, when a statement first names
/// it, and the least recently used ones are detached to make room; a single
/// statement can use at most attachLimit() tables. A file whose text is in
/// UTF-16 (another writer may choose that encoding) cannot be attached to the
/// UTF-8 engine: it is read and written again in UTF-8, once, when first
/// attached. Table files are untrusted
/// (see TableFile); statements can neither change them nor attach or detach
/// databases themselves.
///
/// Single-threaded. Operations report failure as Result{false, message} and
/// leave their output table empty; nothing throws.
class TableStore
{
    Q_DECLARE_TR_FUNCTIONS(TableStore)

  public:
    struct Result {
        bool success = false;
        QString errorText;
        /// The disk, not the data, made a write fail (createTableFrom).
        bool storageFailed = false;
        explicit operator bool() const { return success; }
    };
    /// Rows read so far; returning false cancels. Long statements also call
    /// it while they work, with the same count.
    using Progress = std::function<bool(qint64 rowsRead)>;

    /// A store on a new table folder (a braced upper-case GUID in the system's
    /// temporary folder, mode 0700, marked as this process's with a
    /// TableFolderLock) with its database open; nullptr and the reason in
    /// errorText when the folder cannot be made.
    static std::unique_ptr<TableStore> create(QString *errorText = nullptr);
    /// Takes ownership of an existing folder; the database is not yet open.
    explicit TableStore(QString folder);
    /// closeAll(), then the folder is deleted with its contents.
    ~TableStore();
    TableStore(const TableStore &) = delete;
    TableStore &operator=(const TableStore &) = delete;

    QString tableFolder() const { return m_folder; }
    QString tablePath(const QString &name) const;

    /// Opens the database; table files put into the folder meanwhile are visible.
    Result openDatabase();
    /// Closes the database; the folder's files are complete and free to copy.
    void closeAll();
    bool isOpen() const;

    /// Reads the table with its exact stored field types into table.
    Result openTable(const QString &name, MemoryTable &table, const Progress &progress = {});
    /// Rows of the table (its file checked as openTable() does), or -1 when it cannot be read.
    qint64 rowCount(const QString &name);
    /// Writes the source as table name (replacing a table of that name), its
    /// rows in display order; on failure the table file is missing.
    /// `progress` as TableFile::write() takes it: rows written, rows in all; false stops.
    Result createTableFrom(const QString &name, const MemoryTable &source,
                           const std::function<bool(qint64 done, qint64 total)> &progress = {});
    /// Writes the file "<name>.nx1" of the folder through `write` (given its path), replacing
    /// a table of that name: for tables that never are whole in memory (TableFileWriter).
    /// `write` reports failure with its reason and whether the disk failed.
    using TableFileWrite =
        std::function<bool(const QString &path, QString *errorText, bool *storageFailed)>;
    Result createTableWith(const QString &name, const TableFileWrite &write);
    /// Runs one statement and copies its result rows into result (column
    /// types: QueryResultBuilder). Text after the first statement is an error.
    Result openQuery(const QString &sql, MemoryTable &result, const Progress &progress = {});

    /// How many tables one statement can use at once.
    int attachLimit() const;

  private:
    struct Attached {
        QString schema; // lower-case table name
        quint64 lastUse = 0;
        bool fieldsRead = false;
        std::optional<std::vector<FieldDef>> fields;
    };
    class QueryScope;

    Result fail(const QString &message) const;
    /// File name of a table in the folder, matched ignoring case; empty if none.
    QString findTableFile(const QString &name);
    void rescanFolder();
    bool prepareWithAttach(const QByteArray &sql, QueryScope &scope, QString *errorText);
    bool attach(const QString &schema, const QSet<QString> &pinned, QString *errorText);
    /// Rewrites a table file stored in UTF-16 as UTF-8, in place.
    bool convertToUtf8(const QString &file, QString *errorText);
    bool detach(const QString &schema, QString *errorText);
    Attached *attached(const QString &schema);
    std::vector<std::optional<FieldDef>> columnHints(sqlite3_stmt *statement);

    QString m_folder;
    std::unique_ptr<TableFolderLock> m_lock;
    std::unique_ptr<SqliteConnection> m_db;
    QHash<QString, QString> m_files; // lower-case table name -> file name
    std::vector<Attached> m_attached;
    quint64 m_useCounter = 0;
};

} // namespace rowcrate

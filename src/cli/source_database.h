#pragma once

#include "core/memory_table.h"

#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace rowcrate
{

/// The user's SQLite database a package is made from, opened read-only: it
/// is never created, changed or locked for writing.
class SourceDatabase
{
  public:
    static constexpr const char *kRowIdField = "SQLROWSUNIQUEIDENTIFIER";

    SourceDatabase() = default;
    ~SourceDatabase();
    SourceDatabase(const SourceDatabase &) = delete;
    SourceDatabase &operator=(const SourceDatabase &) = delete;

    struct StatementDeleter {
        void operator()(sqlite3_stmt *statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    /// False, with the engine's reason, when the file is missing or no database.
    bool open(const QString &path, QString *errorText);

    /// Prepares one statement that reads and returns columns, as runQuery() accepts them;
    /// empty, with the reason, otherwise.
    Statement prepareQuery(const QString &sql, QString *errorText);
    /// The engine's message for the last failure.
    QString errorText() const;

    /// Runs one statement that reads (more than one, or one that writes, is
    /// refused) and gives its rows as a data set: first the row identifier
    /// kRowIdField ("AutoInc", 1, 2, 3 ... in result order), then the result
    /// columns typed by SourceColumnTyper; a name already taken (ignoring
    /// case) gets "_1", "_2", ... appended. On failure the table is empty;
    /// a stop request (StopSignals) makes the statement fail. The whole result is held in
    /// memory; StreamedQuery writes one straight into a table file instead.
    bool runQuery(const QString &sql, MemoryTable &table, QString *errorText);

  private:
    sqlite3 *m_db = nullptr;
};

} // namespace rowcrate

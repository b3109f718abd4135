#pragma once

#include "core/memory_table.h"

#include <QString>

struct sqlite3;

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

    /// False, with the engine's reason, when the file is missing or no database.
    bool open(const QString &path, QString *errorText);

    /// Runs one statement that reads (more than one, or one that writes, is
    /// refused) and gives its rows as a data set: first the row identifier
    /// kRowIdField ("AutoInc", 1, 2, 3 ... in result order), then the result
    /// columns typed by SourceColumnTyper; a name already taken (ignoring
    /// case) gets "_1", "_2", ... appended. On failure the table is empty;
    /// a stop request (StopSignals) makes the statement fail.
    bool runQuery(const QString &sql, MemoryTable &table, QString *errorText);

  private:
    sqlite3 *m_db = nullptr;
};

} // namespace rowcrate

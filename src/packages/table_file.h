#pragma once

#include "core/memory_table.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace rowcrate
{

class SqliteConnection;

/// The on-disk form of one table of the table store: the file "<name>.nx1",
/// an SQLite database holding the table <name> (the columns in order, the rows
/// in rowid order) and the table "rowcrate_fields" with each column's exact
/// memory-table type, size and required flag. docs/notes/tablestore.md
/// describes the layout.
///
/// Files are read as untrusted: read() opens them read-only with the hardened
/// settings of SqliteConnection, checks the schema before reading (plain tables
/// only, nothing that computes a value: checkSchema), refuses a table claiming
/// more cells than its file has bytes and values above
/// SqliteConnection::kMaxValueBytes, and stops a read that does far more work
/// than the file's size allows. Every failure comes back as false plus a
/// message; the output table is then left empty.
class TableFile
{
  public:
    /// Rows read so far; returning false cancels the read.
    using Progress = std::function<bool(qint64 rowsRead)>;

    static constexpr int kFormatVersion = 1;
    static constexpr int kApplicationId = 0x52435442;
    static constexpr qint64 kProgressInterval = 65536;
    /// read() also reports after this many bytes of values, whatever the rows.
    static constexpr qint64 kProgressBytes = qint64(16) << 20;

    static QString fileName(const QString &table) { return table + QStringLiteral(".nx1"); }
    /// Table names are file names too: letters, digits and "_" only.
    static bool isValidTableName(const QString &name);
    /// The field list as stored: a "VarBytes" field becomes a text field of
    /// size 1 that is not required (and always NULL).
    static std::vector<FieldDef> storedFields(const std::vector<FieldDef> &fields);
    /// The declared SQL type of a column of that field type.
    static const char *declaredType(FieldType type);

    /// Writes a fresh file with the source's rows in display order; a file
    /// already at path is replaced, and nothing is left there on failure.
    /// storageFailed tells a failure of the disk (full, unwritable, I/O) from
    /// one of the data (a constraint the rows break).
    /// `progress` hears the rows written and the rows in all every kProgressInterval rows;
    /// false stops the write (not a storage failure) and leaves nothing at path.
    static bool write(const QString &path, const QString &table, const MemoryTable &source,
                      QString *errorText, bool *storageFailed = nullptr,
                      const std::function<bool(qint64 done, qint64 total)> &progress = {});
    /// Reads the whole table; progress is called every kProgressInterval rows, after
    /// kProgressBytes of values and at the end.
    static bool read(const QString &path, const QString &table, MemoryTable &out,
                     const Progress &progress, QString *errorText);

    /// Most entries (tables and indexes) a table file's schema may hold: the engine parses them
    /// all before the first statement, in time that grows with their square.
    static constexpr qint64 kMaxSchemaEntries = 1000;
    /// Checks, on the raw file before the engine opens it, that it is a database whose schema
    /// holds at most kMaxSchemaEntries entries.
    static bool checkFile(const QString &path, QString *errorText);

    /// Rows of the table, after the checks read() makes before reading; -1 when it cannot be read.
    static qint64 rowCount(const QString &path, const QString &table);

    /// Checks that schema holds table as a plain table and nothing but its
    /// field list, indexes and the engine's own tables: no views, no triggers,
    /// no virtual tables, and nothing that computes a value on reading: no
    /// generated columns, no column defaults, no indexes on expressions or
    /// with a WHERE clause.
    static bool checkSchema(const SqliteConnection &db, const QString &schema, const QString &table,
                            QString *errorText);
    /// The stored fields of table, checked against its columns.
    static std::optional<std::vector<FieldDef>> readFields(const SqliteConnection &db,
                                                           const QString &schema,
                                                           const QString &table,
                                                           QString *errorText);

    /// An SQL identifier in double quotes, UTF-8.
    static QByteArray quoted(QStringView identifier);
};

} // namespace rowcrate

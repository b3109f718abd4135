#pragma once

#include "core/field_type.h"
#include "output/export_base.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace rowcrate
{

/// Copies memory tables into tables of a SQLite database file through one
/// connection, open from openExportDatabase() until the object is destroyed.
///
/// Each table gets "CREATE TABLE IF NOT EXISTS" with the columns whose type has
/// an SQL type (sqlType()); its rows, in display order, go in through one
/// prepared INSERT, in transactions of 1000 rows. Table and column names are
/// always quoted as SQL identifiers. Hidden fields and the row identifier
/// column are never written.
class ExportToSQLite : public ExportBase
{
  public:
    static constexpr int kRowsPerTransaction = 1000;
    /// Called after every committed transaction and at the end with (rows written, rows).
    using Progress = std::function<void(std::int64_t rowsDone, std::int64_t rowsTotal)>;

    ExportToSQLite();
    ~ExportToSQLite() override;

    /// Opens or creates the file, then runs the chosen PRAGMAs. Remembers the
    /// drop flag for exportTable().
    bool openExportDatabase(const QString &fileName, bool exclusive, bool synchronousOff,
                            bool dropTables);
    /// Drop (when asked), create, then load; returns the result of the last step run.
    bool exportTable(const MemoryTable &table, const QString &tableName);
    bool dropTable();
    bool createTable() override;
    bool loadData() override;

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    bool dropFlag() const { return m_drop; }

    /// The SQL column type of a field type; empty when the type gets no column.
    static QString sqlType(FieldType type);
    /// Double-quoted identifier with inner quotes doubled.
    static QString quoteIdentifier(QStringView name);
    /// The CREATE TABLE text for the source table (lines joined by CR LF).
    QString createTableStatement();

  private:
    struct DbCloser {
        void operator()(sqlite3 *db) const;
    };

    bool exec(const QString &sql, QString *error);
    QString lastError() const;
    /// Exported columns that receive a table column.
    std::vector<int> tableColumns() const;

    std::unique_ptr<sqlite3, DbCloser> m_db;
    bool m_drop = false;
    Progress m_progress;
};

} // namespace rowcrate

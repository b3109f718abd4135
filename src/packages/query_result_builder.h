#pragma once

#include "core/memory_table.h"

#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace rowcrate
{

/// Gathers the result rows of a statement and turns them into a memory table.
///
/// Each column may have a hint: the stored field of the table column it comes
/// from, or the field type its declared SQL type names. The hint is kept when
/// every value of the column fits its storage; otherwise the values decide:
/// any BLOB gives "Blob", any TEXT gives text, any REAL "Float", only
/// INTEGERs "LargeInt". Text columns without a size get the longest value's
/// length ("String"), or "WideMemo" beyond kMaxStringSize. Result columns are
/// never required, and repeated names get "_1", "_2", ... appended.
class QueryResultBuilder
{
  public:
    static constexpr int kMaxStringSize = 1024;

    /// statement must stay valid while rows are added; hints has one entry per column.
    QueryResultBuilder(sqlite3_stmt *statement, std::vector<std::optional<FieldDef>> hints);
    ~QueryResultBuilder();
    QueryResultBuilder(const QueryResultBuilder &) = delete;
    QueryResultBuilder &operator=(const QueryResultBuilder &) = delete;

    /// Stages the statement's current row.
    void addRow();
    qint64 rowCount() const { return m_rowCount; }
    /// The result table; the staged rows are released.
    MemoryTable build();

    /// The field a declared SQL type stands for (see docs/notes/tablestore.md).
    static std::optional<FieldDef> hintFromDeclaredType(const char *declaredType);

  private:
    struct Column;

    FieldDef decide(const Column &column) const;

    sqlite3_stmt *m_statement;
    std::vector<std::unique_ptr<Column>> m_columns;
    qint64 m_rowCount = 0;
};

} // namespace rowcrate

#pragma once

#include "core/memory_table.h"

#include <QString>
#include <QStringView>

#include <array>

namespace rowcrate
{

/**
 * The display text of a cell (MemoryTable::displayText()) without building a QString: a text
 * cell is handed out as it is stored, any other value is written into the formatter's own
 * buffer. For code that reads the texts of millions of cells (filtering, sizing report columns).
 *
 * The view stays valid until the next call or until the table changes. Years outside 1 to 9999
 * take the slow road through displayText(), so the text is always the same.
 */
class CellTextFormatter
{
  public:
    /// The cell's display text; empty for NULL.
    QStringView text(const MemoryTable &table, qsizetype row, int col);

  private:
    QStringView ascii(const char *begin, const char *end);
    QStringView slow(const MemoryTable &table, qsizetype row, int col);

    std::array<char16_t, 64> m_buffer{};
    QString m_slow;
};

} // namespace rowcrate

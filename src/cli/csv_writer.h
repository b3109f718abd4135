#pragma once

#include "core/memory_table.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace rowcrate
{

/// Writes a memory table as CSV after RFC 4180: a header row of field names,
/// then one record per row in display order, every record ended by CR LF. A
/// field is quoted when it holds a comma, a quote, CR or LF, and quotes are
/// doubled. NULL is an empty field and empty text a quoted empty field ("").
/// Values: integers in decimal, Boolean "True"/"False", floats in the
/// shortest text that reads back exactly, dates "yyyy-MM-dd", times
/// "HH:mm:ss.zzz", date-times "yyyy-MM-dd HH:mm:ss.zzz", bytes in lower-case
/// hexadecimal; text as UTF-8.
class CsvWriter
{
  public:
    /// Takes a block of output; false stops the writing.
    using Sink = std::function<bool(QByteArrayView bytes)>;

    /// Writes the given columns, in that order, to sink in blocks; false
    /// when the sink stopped it.
    static bool write(const MemoryTable &table, const std::vector<int> &columns, const Sink &sink);
    /// Appends one field, quoted if it needs to be.
    static void appendField(QByteArray &out, QByteArrayView value);
    static QByteArray valueText(const MemoryTable &table, qsizetype row, int col);
};

} // namespace rowcrate

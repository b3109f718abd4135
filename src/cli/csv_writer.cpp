/*
 * Turns a memory table into CSV and hands it to a sink in blocks. write() emits the header and
 * each row, valueText() renders one cell by its storage class, and appendField() adds quoting. A
 * false return from the sink ends the output early.
 */
#include "cli/csv_writer.h"

#include "core/number_text.h"
#include "packages/date_time_text.h"

namespace rowcrate
{

namespace
{

// The block is handed to the sink once it holds at least this many bytes (1 MiB).
constexpr qsizetype kBlockBytes = 1 << 20;

bool needsQuotes(QByteArrayView value)
{
    for (const char c : value) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

} // namespace

void CsvWriter::appendField(QByteArray &out, QByteArrayView value)
{
    if (!needsQuotes(value)) {
        out.append(value);
        return;
    }
    out.append('"');
    for (const char c : value) {
        // Each quote is doubled, so a"b is written as "a""b".
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

QByteArray CsvWriter::valueText(const MemoryTable &table, qsizetype row, int col)
{
    const FieldType type = table.field(col).type;
    switch (storageClass(type)) {
    case StorageClass::Int:
        // Boolean shares integer storage, and any nonzero value prints as True.
        if (type == FieldType::Boolean)
            return table.intValue(row, col) != 0 ? QByteArrayLiteral("True")
                                                 : QByteArrayLiteral("False");
        return QByteArray::number(table.intValue(row, col));
    case StorageClass::Float:
        return NumberText::shortest(table.floatValue(row, col)).toLatin1();
    case StorageClass::DateTime: {
        const qint64 msecs = table.dateTimeMsecs(row, col);
        char text[DateTimeText::kMaxLength];
        const int length = DateTimeText::format(type, msecs, text);
        // When the formatter produces no text, the raw millisecond count is written instead.
        return length > 0 ? QByteArray(text, length) : QByteArray::number(msecs);
    }
    case StorageClass::Text:
        return table.textValue(row, col).toUtf8();
    case StorageClass::Bytes:
        return table.bytesValue(row, col).toByteArray().toHex();
    case StorageClass::None:
        break;
    }
    return {};
}

bool CsvWriter::write(const MemoryTable &table, const std::vector<int> &columns, const Sink &sink)
{
    QByteArray block;
    block.reserve(kBlockBytes + 4096);
    auto endRecord = [&] {
        block.append("\r\n", 2);
        if (block.size() < kBlockBytes)
            return true;
        const bool more = sink(block);
        block.clear();
        return more;
    };
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            block.append(',');
        appendField(block, table.field(columns[i]).name.toUtf8());
    }
    if (!endRecord())
        return false;
    for (qsizetype position = 0; position < table.rowCount(); ++position) {
        const qsizetype row = table.rowAt(position);
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                block.append(',');
            const int col = columns[i];
            // NULL leaves the field empty. The separator was already appended, so a NULL middle
            // column yields two adjacent commas.
            if (table.isNull(row, col))
                continue;
            const QByteArray value = valueText(table, row, col);
            // An empty value is written as "" so that it stays distinct from NULL.
            if (value.isEmpty())
                block.append("\"\"", 2);
            else
                appendField(block, value);
        }
        if (!endRecord())
            return false;
    }
    // Only a partial final block can remain here; an empty block means the last record already
    // flushed everything.
    return block.isEmpty() || sink(block);
}

} // namespace rowcrate

#pragma once

#include "core/field_def.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace rowcrate
{

class SqliteConnection;

/**
 * Writes a table file (TableFile's layout) row by row, so a table of any size passes through
 * without being held: open(), then per row the values and insertRow(), then finish(). The field
 * list is stored by finish(), so sizes found while the rows went by (the longest text) can still
 * be given there, as long as every field keeps its storage and declared SQL type.
 *
 * Values are stored as TableFile::write() stores them: integers, floats, date-times as their
 * text (DateTimeText), texts in UTF-8, bytes as blobs; a column given no value in a row is NULL.
 * A writer destroyed before finish() succeeded removes its file.
 */
class TableFileWriter
{
  public:
    TableFileWriter();
    ~TableFileWriter();
    TableFileWriter(const TableFileWriter &) = delete;
    TableFileWriter &operator=(const TableFileWriter &) = delete;

    /// Creates a fresh file at path (replacing one there) holding an empty table.
    bool open(const QString &path, const QString &table, const std::vector<FieldDef> &fields,
              QString *errorText);

    void setInt(int col, qint64 value);
    void setFloat(int col, double value);
    /// Milliseconds since 1970-01-01T00:00, written as the column's type shows them.
    void setDateTime(int col, qint64 msecs);
    void setText(int col, QStringView text);
    /// Text that is valid UTF-8 already, stored as it is; the bytes must stay valid until
    /// insertRow().
    void setUtf8(int col, QByteArrayView utf8);
    /// The bytes must stay valid until insertRow().
    void setBytes(int col, QByteArrayView bytes);

    /// Stores the row and starts the next one with every column NULL. A value or a row above
    /// the engine's limit (SqliteConnection::kMaxValueBytes) fails with a message naming the row
    /// and, for a value, its column.
    bool insertRow(QString *errorText);
    /// Stores the field list and completes the file.
    bool finish(const std::vector<FieldDef> &fields, QString *errorText);

    qint64 rowCount() const { return m_rows; }
    /// After a failure: whether the disk (full, unwritable, I/O) rather than the data failed.
    bool storageFailed() const;

  private:
    bool fail(QString *errorText);
    void abandon();
    /// Keeps the first value of the row the engine refused (a value above its limit).
    void bound(int col, int rc);

    std::unique_ptr<SqliteConnection> m_db;
    struct Statement;
    std::unique_ptr<Statement> m_insert;
    QString m_path;
    std::vector<FieldDef> m_fields;
    std::vector<QByteArray> m_buffers;
    qint64 m_rows = 0;
    int m_lastError = 0;
    int m_bindError = 0;
    int m_bindColumn = -1;
};

} // namespace rowcrate

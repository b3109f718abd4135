#pragma once

#include "core/field_def.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace rowcrate {

/// An in-memory table of typed columns, built for millions of rows.
///
/// Values are stored per column: integers (and booleans) and date-times in
/// 64-bit arrays, floats in double arrays, text (UTF-16) and bytes in
/// per-column chunked arenas, NULLs in a bitmap. No heap allocation is made
/// per cell. Rows have a physical index (append order) and an optional
/// display order (a permutation) set by sort(); "position" arguments are
/// display positions, "row" arguments physical rows. A row filter narrows the
/// display order to the rows it lets through, without copying any: rowCount()
/// and rowAt() then walk the shown rows only, so everything that walks the
/// display order (grid, export, printing, copying) sees the filtered data set.
///
/// Date-time values are wall-clock values without a zone: they are stored as
/// milliseconds since 1970-01-01T00:00 and handed out as QDateTime in UTC so
/// no daylight-saving gap can alter them. Date columns hold midnight, Time
/// columns a time on 1970-01-01.
///
/// Accessors take valid indexes (asserted in debug builds); reading a NULL
/// cell gives 0, 0.0, an empty view or an invalid QDateTime.
class MemoryTable
{
public:
    MemoryTable();
    ~MemoryTable();
    MemoryTable(MemoryTable &&) noexcept;
    MemoryTable &operator=(MemoryTable &&) noexcept;
    MemoryTable(const MemoryTable &) = delete;
    MemoryTable &operator=(const MemoryTable &) = delete;

    // Structure. Changing the fields drops every row.
    const std::vector<FieldDef> &fields() const { return m_fields; }
    const FieldDef &field(int col) const { return m_fields[static_cast<size_t>(col)]; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    /// Index of the field with that name (ignoring case), or -1.
    int fieldIndex(QStringView name) const;
    void setFields(std::vector<FieldDef> fields);
    void addField(FieldDef field);
    /// Display attributes (label, width, visible, ...) may change without dropping rows.
    void setFieldAttributes(int col, const FieldDef &def);
    void copyStructureFrom(const MemoryTable &other);
    /// Removes every row; keeps the fields and the auto-increment counter.
    void clearRows();
    void reserveRows(size_t rows);

    // Rows.
    /// Rows in the display order: every stored row, or those a row filter shows.
    qsizetype rowCount() const
    {
        return m_filtered ? static_cast<qsizetype>(m_shown.size()) : m_rowCount;
    }
    /// Every stored row, shown or not; physical rows run from 0 to this.
    qsizetype storedRowCount() const { return m_rowCount; }
    /// Appends a row of NULLs (AutoInc columns take the next number); returns its row.
    /// The counter saturates: once it reaches the largest qint64, new rows repeat it.
    qsizetype appendRow();
    void removeRow(qsizetype row);

    bool isNull(qsizetype row, int col) const;
    void setNull(qsizetype row, int col);

    qint64 intValue(qsizetype row, int col) const;
    void setInt(qsizetype row, int col, qint64 value);
    bool boolValue(qsizetype row, int col) const { return intValue(row, col) != 0; }
    void setBool(qsizetype row, int col, bool value) { setInt(row, col, value ? 1 : 0); }
    double floatValue(qsizetype row, int col) const;
    void setFloat(qsizetype row, int col, double value);
    /// Milliseconds since 1970-01-01T00:00 (wall clock).
    qint64 dateTimeMsecs(qsizetype row, int col) const;
    void setDateTimeMsecs(qsizetype row, int col, qint64 msecs);
    QDateTime dateTimeValue(qsizetype row, int col) const;
    void setDateTime(qsizetype row, int col, const QDateTime &value);
    /// The view stays valid until the table is changed structurally or cleared.
    QStringView textValue(qsizetype row, int col) const;
    void setText(qsizetype row, int col, QStringView value);
    QByteArrayView bytesValue(qsizetype row, int col) const;
    void setBytes(qsizetype row, int col, QByteArrayView value);

    /// Generic access for code off the hot paths: QString, QByteArray, qint64,
    /// bool, double, QDate, QTime or QDateTime by storage; invalid QVariant for NULL.
    QVariant value(qsizetype row, int col) const;
    /// Converts the variant to the column's storage; a null variant sets NULL.
    /// Returns false (leaving the cell unchanged) when it cannot be converted.
    bool setValue(qsizetype row, int col, const QVariant &value);
    /// Plain text of a value for display, copying and printing; empty for NULL. Every value
    /// reads back exactly: floats carry the digits that needs (NumberText), times and
    /// date-times their milliseconds when they have some.
    QString displayText(qsizetype row, int col) const;

    /// Copies the value of (srcRow, srcCol) of another table into (row, col);
    /// the storages must match or the value goes through setValue().
    void copyValue(qsizetype row, int col, const MemoryTable &src, qsizetype srcRow, int srcCol);

    qint64 nextAutoIncValue() const { return m_nextAutoInc; }
    void setNextAutoIncValue(qint64 value) { m_nextAutoInc = value; }

    // Display order.
    /// Stable sort on one field (NULLs first when ascending, last when
    /// descending); text and memos are ordered the way the locale's language orders
    /// them (TextCollation: letters first, then accents, then case), numbers,
    /// times and dates by value (NaN after every number), Booleans False before
    /// True, binary values by their size.
    void sort(int col, bool ascending, const QLocale &locale = QLocale());
    /// Back to physical order.
    void clearOrder();
    int sortField() const { return m_sortField; }
    bool sortAscending() const { return m_sortAscending; }
    bool isOrdered() const { return !m_order.empty(); }
    /// Physical row at a display position.
    qsizetype rowAt(qsizetype position) const
    {
        if (m_filtered)
            return static_cast<qsizetype>(m_shown[static_cast<size_t>(position)]);
        return m_order.empty() ? position : static_cast<qsizetype>(m_order[static_cast<size_t>(position)]);
    }

    // Row filter.
    /// Shows only the physical rows whose entry in `shown` is true (one entry per stored
    /// row), in the current display order; sorting keeps the filter. Rows appended later are
    /// shown. A mask of the wrong size clears the filter.
    void setRowFilter(std::vector<bool> shown);
    /// Shows every row again.
    void clearRowFilter();
    bool hasRowFilter() const { return m_filtered; }
    /// Whether a physical row is in the display order.
    bool isRowShown(qsizetype row) const
    {
        return !m_filtered || m_passes[static_cast<size_t>(row)];
    }
    /// Display position of a physical row (linear search when ordered).
    qsizetype positionOf(qsizetype row) const;

    /// Bytes held by the table's value storage (arrays and arenas).
    size_t memoryUsage() const;

private:
    struct Column;

    Column &column(int col) { return *m_columns[static_cast<size_t>(col)]; }
    const Column &column(int col) const { return *m_columns[static_cast<size_t>(col)]; }
    void rebuildColumns();
    /// The shown rows in display order, from the filter mask.
    void rebuildShown();
    static void advanceAutoInc(qint64 &counter);

    std::vector<FieldDef> m_fields;
    std::vector<std::unique_ptr<Column>> m_columns;
    qsizetype m_rowCount = 0;
    qint64 m_nextAutoInc = 1;
    std::vector<uint32_t> m_order;
    bool m_filtered = false;
    std::vector<bool> m_passes;    ///< per physical row: let through by the filter
    std::vector<uint32_t> m_shown; ///< physical rows shown, in display order
    int m_sortField = -1;
    bool m_sortAscending = true;
};

} // namespace rowcrate

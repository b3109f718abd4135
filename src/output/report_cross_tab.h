#pragma once

#include <QString>

#include <vector>

namespace rowcrate
{

class CellTextFormatter;
class MemoryTable;

/**
 * The cross-tab of the results report, filled from a memory table: one report row per data
 * row in the table's current display order, one report column per distinct display label of
 * the visible fields (never the row identifier), in field order. Two fields with the same label
 * share a column; as each row adds its values in field order, the later field's value is the
 * one the shared cell keeps. A table without rows adds nothing, so the cross-tab has neither
 * rows nor columns.
 *
 * Cell texts are made on demand from the borrowed table, which must outlive the cross-tab and
 * stay unchanged while it is used; only the order of the rows is copied.
 */
class ReportCrossTab
{
  public:
    explicit ReportCrossTab(const MemoryTable &table);

    qsizetype rowCount() const { return static_cast<qsizetype>(m_rows.size()); }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    bool isEmpty() const { return m_rows.empty() || m_columns.empty(); }

    const QString &headerText(int column) const { return m_columns[column].label; }
    /// The value of report row `row` in `column` as text: "(blob)" for a binary large object
    /// that is not a memo, memo text as it is, anything else as the grid shows it.
    QString cellText(qsizetype row, int column) const;
    /// The cell text on one line, as the report draws it (line breaks become spaces).
    QString drawnText(qsizetype row, int column) const;
    /// cellText() without building a string: valid until the formatter's next call.
    QStringView cellTextView(qsizetype row, int column, CellTextFormatter &formatter) const;

  private:
    struct Column {
        QString label;
        int field; ///< the last field with this label: its value is the one the cell keeps
        bool blob;
    };

    const MemoryTable &m_table;
    std::vector<Column> m_columns;
    std::vector<qsizetype> m_rows; ///< physical rows in display order
};

} // namespace rowcrate

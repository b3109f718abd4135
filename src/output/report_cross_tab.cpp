/*
 * Builds the report's grid from a memory table and produces each cell's text on request. The
 * constructor fixes the column list, merging columns by label, and copies the row display order
 * once. cellText, cellTextView and drawnText then look up the column's field and the row's
 * physical index and ask the table or a formatter for the text. Blob columns answer a fixed
 * placeholder instead.
 */
#include "output/report_cross_tab.h"

#include "core/cell_text_formatter.h"
#include "core/memory_table.h"
#include "output/exported_columns.h"

namespace rowcrate
{

namespace
{

/// Binary large objects that are not memos print as "(blob)".
bool printsAsBlob(FieldType type)
{
    switch (type) {
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
    case FieldType::HugeBlob:
        return true;
    default:
        return false;
    }
}

} // namespace

ReportCrossTab::ReportCrossTab(const MemoryTable &table) : m_table(table)
{
    if (table.rowCount() == 0)
        return;
    // Columns are merged by label in a linear scan, so a label seen again keeps its first position
    // but takes the later field and that field's blob flag.
    for (const int field : exportedColumns(table)) {
        const FieldDef &def = table.field(field);
        const QString label = def.label();
        auto shared = std::find_if(m_columns.begin(), m_columns.end(),
                                   [&](const Column &c) { return c.label == label; });
        if (shared == m_columns.end()) {
            m_columns.push_back({label, field, printsAsBlob(def.type)});
            continue;
        }
        shared->field = field;
        shared->blob = printsAsBlob(def.type);
    }
    m_rows.reserve(static_cast<size_t>(table.rowCount()));
    for (qsizetype position = 0; position < table.rowCount(); ++position)
        m_rows.push_back(table.rowAt(position));
}

QString ReportCrossTab::cellText(qsizetype row, int column) const
{
    const Column &c = m_columns[static_cast<size_t>(column)];
    if (c.blob)
        return QStringLiteral("(blob)");
    return m_table.displayText(m_rows[static_cast<size_t>(row)], c.field);
}

QStringView ReportCrossTab::cellTextView(qsizetype row, int column,
                                         CellTextFormatter &formatter) const
{
    const Column &c = m_columns[static_cast<size_t>(column)];
    if (c.blob)
        return u"(blob)";
    return formatter.text(m_table, m_rows[static_cast<size_t>(row)], c.field);
}

QString ReportCrossTab::drawnText(qsizetype row, int column) const
{
    QString text = cellText(row, column);
    // Each control character becomes exactly one space, so the length is unchanged; the layout's
    // width bound counts these three characters as spaces for this reason.
    for (QChar &ch : text) {
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QLatin1Char('\t'))
            ch = QLatin1Char(' ');
    }
    return text;
}

} // namespace rowcrate

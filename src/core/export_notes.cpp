/*
 * Keeps the notes an export carries: one data set note and cell notes grouped by row identifier,
 * with each row's list held sorted by field index. A Lookup binds these notes to one table. It
 * finds that table's row-identifier column once, then turns each physical row into its identifier
 * value to fetch the row's notes.
 */
#include "core/export_notes.h"

#include "core/memory_table.h"
#include "core/row_identifier.h"

#include <algorithm>

namespace rowcrate
{

QString ExportNotes::dataSetNotes() const
{
    // A note that is only white space comes back as a null string; any other note is returned
    // untrimmed.
    return m_dataSetNotes.trimmed().isEmpty() ? QString() : m_dataSetNotes;
}

void ExportNotes::addCellNote(qint64 rowId, int field, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    std::vector<CellNote> &notes = m_cells[rowId];
    // The binary search keeps each row's list in ascending field order, which row() promises. A
    // second note for the same cell replaces the text and leaves the count unchanged.
    const auto at = std::lower_bound(notes.begin(), notes.end(), field,
                                     [](const CellNote &n, int f) { return n.field < f; });
    if (at != notes.end() && at->field == field) {
        at->text = text;
        return;
    }
    notes.insert(at, CellNote{field, text});
    ++m_count;
}

ExportNotes::Lookup::Lookup(const ExportNotes *notes, const MemoryTable &table)
    : m_notes(notes && notes->m_count > 0 ? notes : nullptr), m_table(table)
{
    for (int f = 0; f < table.fieldCount() && m_notes; ++f) {
        if (isRowIdentifierField(table.field(f).name)) {
            m_idField = f;
            break;
        }
    }
}

const std::vector<ExportNotes::CellNote> *ExportNotes::Lookup::row(qsizetype physicalRow) const
{
    // A row whose identifier is NULL cannot carry a note.
    if (m_idField < 0 || m_table.isNull(physicalRow, m_idField))
        return nullptr;
    const auto it = m_notes->m_cells.find(m_table.intValue(physicalRow, m_idField));
    return it == m_notes->m_cells.end() ? nullptr : &it->second;
}

const QString *ExportNotes::Lookup::cell(qsizetype physicalRow, int field) const
{
    const std::vector<CellNote> *notes = row(physicalRow);
    if (!notes)
        return nullptr;
    for (const CellNote &n : *notes) {
        if (n.field == field)
            return &n.text;
    }
    return nullptr;
}

QString ExportNotes::Lookup::rowText(qsizetype physicalRow, const std::vector<int> &fields) const
{
    const std::vector<CellNote> *notes = row(physicalRow);
    if (!notes)
        return {};
    QString text;
    for (const CellNote &n : *notes) {
        if (std::find(fields.begin(), fields.end(), n.field) == fields.end())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += m_table.field(n.field).name + QLatin1String(": ") + n.text;
    }
    return text;
}

} // namespace rowcrate

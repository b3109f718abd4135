/*
 * Gathers the notes an export carries for one data set: its own notes and each of its cell notes
 * as editor text, keyed by row id and field.
 */
#include "query/cell_notes_export.h"

#include "query/cell_notes.h"

namespace rowcrate
{

ExportNotes CellNotesExport::collect(const CellNotes &notes, int resultSetId,
                                     const QString &dataSetNotes)
{
    ExportNotes out;
    out.setDataSetNotes(dataSetNotes);
    for (const CellNotes::Note &note : notes.notesOf(resultSetId))
        out.addCellNote(note.key.rowId, note.key.field, CellNotes::editorTextFromNote(note.text));
    return out;
}

} // namespace rowcrate

#pragma once

#include "core/export_notes.h"

namespace rowcrate
{

class CellNotes;

/// The notes of one data set of a query window as an export takes them along.
class CellNotesExport
{
  public:
    /// The cell notes filed under the data set's tab (as the notes editor shows them) and
    /// the data set's own notes.
    static ExportNotes collect(const CellNotes &notes, int resultSetId,
                               const QString &dataSetNotes);
};

} // namespace rowcrate

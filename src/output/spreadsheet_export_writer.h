#pragma once

#include "output/export_outcome.h"

#include <QString>

namespace rowcrate
{

class ExportNotes;
class MemoryTable;
class WorkbookWriter;

/// Writes a memory table into a workbook: a bold header row of display
/// labels, then one row per table row in display order, visible fields only.
/// Numbers stay numbers, dates become date cells, text goes through the
/// workbook's string table, binary values are left blank. A sheet that is
/// full continues on "Sheet2", "Sheet3" ... with the header repeated.
/// With notes, a noted cell gets its note as the cell's comment and the data set's notes go,
/// one line a row, on a last sheet of their own named "Notes".
class SpreadsheetExportWriter
{
  public:
    ExportOutcome write(const MemoryTable &table, const QString &fileName, WorkbookWriter &workbook,
                        const ExportProgress &progress = {},
                        const ExportNotes *notes = nullptr) const;

    static QString notesSheetName() { return QStringLiteral("Notes"); }
};

} // namespace rowcrate

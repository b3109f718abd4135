#pragma once

#include "output/export_outcome.h"

#include <QString>

namespace rowcrate
{

class MemoryTable;
class WorkbookWriter;

/// Writes a memory table into a workbook: a bold header row of display
/// labels, then one row per table row in display order, visible fields only.
/// Numbers stay numbers, dates become date cells, text goes through the
/// workbook's string table, binary values are left blank. A sheet that is
/// full continues on "Sheet2", "Sheet3" ... with the header repeated.
class SpreadsheetExportWriter
{
  public:
    ExportOutcome write(const MemoryTable &table, const QString &fileName, WorkbookWriter &workbook,
                        const ExportProgress &progress = {}) const;
};

} // namespace rowcrate

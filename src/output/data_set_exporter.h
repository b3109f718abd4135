#pragma once

#include "output/export_outcome.h"
#include "output/export_settings.h"
#include "output/html_export_writer.h"

namespace rowcrate
{

class ExportNotes;
class MemoryTable;

/// The export engine: writes one memory table, in its current display order
/// and with its visible fields only, to the file and format of an
/// ExportSettings. Never shows anything; the outcome says how it ended. The notes go into
/// the file only when the settings include them.
class DataSetExporter
{
  public:
    ExportOutcome exportDataSet(const MemoryTable &table, const ExportSettings &settings,
                                const ExportProgress &progress = {},
                                const ExportNotes *notes = nullptr);

  private:
    HtmlExportWriter m_html; ///< keeps the HTML row counter, reset by every export
};

} // namespace rowcrate

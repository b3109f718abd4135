#pragma once

#include "widgetkit/results_output.h"

namespace rowcrate
{

class ExportCommand;
class PrintCommand;

/// The query windows' output commands: "Print results" and "Export..." run on the current view's
/// memory table in its display order.
class OutputCommands : public ResultsOutput
{
  public:
    OutputCommands(ExportCommand &exporter, PrintCommand &printer)
        : m_export(exporter), m_print(printer)
    {
    }

    void printData(const MemoryTable &table, QWidget *owner) override;
    void exportDataSet(const MemoryTable &table, const ExportNotes &notes,
                       QWidget *owner) override;

  private:
    ExportCommand &m_export;
    PrintCommand &m_print;
};

} // namespace rowcrate

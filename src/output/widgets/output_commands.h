#pragma once

#include "widgetkit/results_output.h"

namespace rowcrate
{

class ExportCommand;
class PrintCommand;

/// The query windows' output commands: "Print results" and "Export..." run on the view's
/// memory table in its display order.
class OutputCommands : public ResultsOutput
{
  public:
    OutputCommands(ExportCommand &exporter, PrintCommand &printer)
        : m_export(exporter), m_print(printer)
    {
    }

    void printData(ResultsView &view, QWidget *owner) override;
    void exportDataSet(ResultsView &view, const ExportNotes &notes, QWidget *owner) override;

  private:
    ExportCommand &m_export;
    PrintCommand &m_print;
};

} // namespace rowcrate

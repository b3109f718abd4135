#pragma once

#include "query/widgets/results_output.h"

namespace rowcrate
{

class ExportCommand;

/// The query windows' output commands: "Export..." runs the export command on the view's
/// memory table in its display order.
class OutputCommands : public ResultsOutput
{
  public:
    explicit OutputCommands(ExportCommand &exporter) : m_export(exporter) {}

    void printData(ResultsView &view, QWidget *owner) override;
    void exportDataSet(ResultsView &view, QWidget *owner) override;

  private:
    ExportCommand &m_export;
};

} // namespace rowcrate

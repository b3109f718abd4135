#pragma once

class QWidget;

namespace rowcrate
{

class ExportNotes;
class ResultsView;

/// The output commands of a query window's "Print results" and "Export...", acting on the
/// current results view; `owner` is the query window the dialogs belong to. `notes` are the
/// view's data-set notes and cell notes, which the export takes along when asked to.
class ResultsOutput
{
  public:
    virtual ~ResultsOutput() = default;

    virtual void printData(ResultsView &view, QWidget *owner) = 0;
    virtual void exportDataSet(ResultsView &view, const ExportNotes &notes, QWidget *owner) = 0;
};

} // namespace rowcrate

#pragma once

class QWidget;

namespace rowcrate
{

class ResultsView;

/// The output commands of a query window's "Print results" and "Export...", acting on the
/// current results view; `owner` is the query window the dialogs belong to.
class ResultsOutput
{
  public:
    virtual ~ResultsOutput() = default;

    virtual void printData(ResultsView &view, QWidget *owner) = 0;
    virtual void exportDataSet(ResultsView &view, QWidget *owner) = 0;
};

} // namespace rowcrate

#pragma once

class QWidget;

namespace rowcrate
{

class ExportNotes;
class MemoryTable;

/// The output commands of a query window's "Print results" and "Export...", acting on the
/// current results view's table in its display order; `owner` is the query window the dialogs
/// belong to. `notes` are the view's data-set notes and cell notes, which the export takes along
/// when asked to.
class ResultsOutput
{
  public:
    virtual ~ResultsOutput() = default;

    virtual void printData(const MemoryTable &table, QWidget *owner) = 0;
    virtual void exportDataSet(const MemoryTable &table, const ExportNotes &notes,
                               QWidget *owner) = 0;
};

} // namespace rowcrate

#pragma once

#include "output/data_set_exporter.h"

#include <functional>
#include <optional>

class QWidget;

namespace rowcrate
{

class ExportDatasetDialog;
class ExportNotes;
class ExportPrompts;
class MemoryTable;
class MessageService;
class ProgressDisplay;
class SettingsStore;

/**
 * "Export...": shows the export dialog over the query window and, on OK, writes the table in
 * its current display order with the busy cursor and a cancellable progress display. The
 * text, HTML and XML writers' outcome is shown as an information box; the spreadsheet formats
 * say nothing on success and report a failure as an error. The writers replace a file only
 * when the new one is complete, so a cancelled or failed export leaves the chosen file as it
 * was (or absent).
 */
class ExportCommand
{
  public:
    /// Shows the dialog modally and returns its result (QDialog::Accepted or Rejected).
    using DialogPresenter = std::function<int(ExportDatasetDialog &)>;

    ExportCommand(SettingsStore &settings, MessageService &messages, ExportPrompts &prompts,
                  ProgressDisplay &progress);

    void setDialogPresenter(DialogPresenter presenter) { m_presenter = std::move(presenter); }

    /// Runs the command; the outcome of the export, none when the dialog was cancelled.
    /// `notes` go into the file when the dialog's "Include notes" is ticked.
    std::optional<ExportOutcome> run(const MemoryTable &table, QWidget *owner,
                                     const ExportNotes *notes = nullptr);
    /// Writes the table as the settings say and reports the outcome.
    ExportOutcome exportTable(const MemoryTable &table, const ExportSettings &settings,
                              QWidget *owner, const ExportNotes *notes = nullptr);

  private:
    void report(const ExportOutcome &outcome, ExportFormat format, QWidget *owner);

    SettingsStore &m_settings;
    MessageService &m_messages;
    ExportPrompts &m_prompts;
    ProgressDisplay &m_progress;
    DialogPresenter m_presenter;
    DataSetExporter m_exporter;
};

} // namespace rowcrate

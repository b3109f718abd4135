/*
 * run builds the export dialog, shows it through m_presenter (exec by default, replaceable, for
 * example in tests), copies the settings out while the dialog still exists, then calls
 * exportTable. exportTable runs DataSetExporter under the busy cursor with the progress display,
 * and report then picks how the outcome is shown.
 */
#include "output/widgets/export_command.h"

#include "core/memory_table.h"
#include "core/message_service.h"
#include "output/widgets/export_dataset_dialog.h"
#include "output/widgets/export_prompts.h"
#include "widgetkit/progress_display.h"
#include "widgetkit/scoped_busy_cursor.h"

#include <QScopeGuard>

namespace rowcrate
{

ExportCommand::ExportCommand(SettingsStore &settings, MessageService &messages,
                             ExportPrompts &prompts, ProgressDisplay &progress)
    : m_settings(settings), m_messages(messages), m_prompts(prompts), m_progress(progress),
      m_presenter([](ExportDatasetDialog &dialog) { return dialog.exec(); })
{
}

std::optional<ExportOutcome> ExportCommand::run(const MemoryTable &table, QWidget *owner,
                                                const ExportNotes *notes)
{
    ExportSettings settings;
    {
        ExportDatasetDialog dialog(m_settings, m_messages, m_prompts, owner);
        // Any result other than Accepted counts as a cancel, and nothing is exported.
        if (m_presenter(dialog) != QDialog::Accepted)
            return std::nullopt;
        // Copied inside the block because the dialog is destroyed when the block ends, before the
        // export starts.
        settings = dialog.exportSettings();
    }
    return exportTable(table, settings, owner, notes);
}

ExportOutcome ExportCommand::exportTable(const MemoryTable &table, const ExportSettings &settings,
                                         QWidget *owner, const ExportNotes *notes)
{
    ExportOutcome outcome;
    {
        const ScopedBusyCursor busy;
        m_progress.begin(owner, QObject::tr("Exporting data..."), table.rowCount());
        // Ends the progress display whenever the block is left, exceptions included, so it is
        // closed before any message box opens.
        const auto endProgress = qScopeGuard([this] { m_progress.end(); });
        // Each progress step is forwarded to the display, and advance's return value is handed
        // back to the exporter unchanged.
        outcome = m_exporter.exportDataSet(table, settings, [this](qint64 done, qint64 total) {
            return m_progress.advance(done, total);
        }, notes);
    }
    // A cancelled or failed export left the chosen file as it was: nothing to clean up.
    report(outcome, settings.format, owner);
    return outcome;
}

void ExportCommand::report(const ExportOutcome &outcome, ExportFormat format, QWidget *owner)
{
    const bool spreadsheet = format == ExportFormat::Xls || format == ExportFormat::Xlsx;
    // Text, HTML and XML outcomes always get an information box, and so does a cancelled
    // spreadsheet export; a successful spreadsheet export shows nothing.
    if (!spreadsheet || outcome.status == ExportOutcome::Status::Canceled) {
        m_prompts.showInformation(owner, outcome.userMessage());
        return;
    }
    if (!outcome.ok())
        m_messages.showErrorBox(outcome.errorText, {});
}

} // namespace rowcrate

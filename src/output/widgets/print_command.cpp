/*
 * Runs "Print results" in three stages: a modal settings dialog, page preparation from a cross tab
 * of the table under a busy cursor with progress, and a modal preview. The presenters default to
 * exec and can be replaced, so each stage can run without a modal event loop.
 */
#include "output/widgets/print_command.h"

#include "core/memory_table.h"
#include "output/report_cross_tab.h"
#include "output/report_layout.h"
#include "output/widgets/report_preview_dialog.h"
#include "output/widgets/report_settings_dialog.h"
#include "widgetkit/progress_display.h"
#include "widgetkit/scoped_busy_cursor.h"

#include <QScopeGuard>

namespace rowcrate
{

PrintCommand::PrintCommand(QString settingsFile, MessageService &messages, ExportPrompts &prompts,
                           ProgressDisplay &progress)
    : m_settingsFile(std::move(settingsFile)), m_messages(messages), m_prompts(prompts),
      m_progress(progress),
      m_settingsPresenter([](ReportSettingsDialog &dialog) { return dialog.exec(); }),
      m_previewPresenter([](ReportPreviewDialog &preview) { preview.exec(); })
{
}

bool PrintCommand::run(const MemoryTable &table, QWidget *owner)
{
    ReportSettings settings;
    {
        ReportSettingsDialog dialog(m_settingsFile, m_messages, owner);
        // Any result other than Accepted ends the run with false before anything is prepared.
        if (m_settingsPresenter(dialog) != QDialog::Accepted)
            return false;
        settings = dialog.settings();
    }
    const ReportCrossTab crossTab(table);
    ReportLayout layout(crossTab, settings);
    {
        const ScopedBusyCursor busy;
        m_progress.begin(owner, QObject::tr("Preparing pages..."), crossTab.rowCount());
        // The guard ends the progress display on every exit from this block, including the early
        // return.
        const auto end = qScopeGuard([this] { m_progress.end(); });
        // The callback returns the display's answer, and a false result from prepare ends the run
        // with false and skips the preview.
        if (!layout.prepare(
                [this](qint64 done, qint64 total) { return m_progress.advance(done, total); }))
            return false;
    }
    ReportPreviewDialog preview(crossTab, layout, settings.landscapeOrientation, m_prompts,
                                m_progress, owner);
    m_previewPresenter(preview);
    return true;
}

} // namespace rowcrate

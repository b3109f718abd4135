#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace rowcrate
{

class ExportPrompts;
class MemoryTable;
class MessageService;
class ProgressDisplay;
class ReportPreviewDialog;
class ReportSettingsDialog;

/**
 * "Print results": asks for the report settings, prepares the report of the table in its
 * current display order afresh (with the busy cursor and a cancellable progress display) and
 * shows it in the preview, from which it is printed or exported.
 */
class PrintCommand
{
  public:
    /// Shows the settings dialog modally; returns QDialog::Accepted or Rejected.
    using SettingsPresenter = std::function<int(ReportSettingsDialog &)>;
    /// Shows the preview modally.
    using PreviewPresenter = std::function<void(ReportPreviewDialog &)>;

    PrintCommand(QString settingsFile, MessageService &messages, ExportPrompts &prompts,
                 ProgressDisplay &progress);

    void setSettingsPresenter(SettingsPresenter presenter)
    {
        m_settingsPresenter = std::move(presenter);
    }
    void setPreviewPresenter(PreviewPresenter presenter)
    {
        m_previewPresenter = std::move(presenter);
    }

    /// False when the settings dialog or the preparation was cancelled.
    bool run(const MemoryTable &table, QWidget *owner);

  private:
    QString m_settingsFile;
    MessageService &m_messages;
    ExportPrompts &m_prompts;
    ProgressDisplay &m_progress;
    SettingsPresenter m_settingsPresenter;
    PreviewPresenter m_previewPresenter;
};

} // namespace rowcrate

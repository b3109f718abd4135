#pragma once

#include "widgetkit/data_set_wizard.h"

class QPushButton;

namespace rowcrate
{

class DatabaseSettingsPage;
class MessageService;
class ShellHelpers;
class WizardPrompts;

/**
 * "Export to SQLite Database" (`frmExportToDB`): copies the chosen data sets of the open query
 * windows into tables of a SQLite database file through SqliteExportRun, logging every step on
 * the last page, whose "Open database" hands the file to the desktop once it exists.
 *
 * Stored in section "frmExportToDB": the size, `edtFileName_Text`, `cbOverwrite_Checked`,
 * `cbSynchronousOff_Checked`, `cbExclusive_Checked` and `cbDropTableIfExists_Checked`.
 * The services must outlive the wizard.
 */
class ExportToDbWizard : public DataSetWizard
{
    Q_OBJECT

  public:
    struct Services {
        SettingsStore *settings = nullptr;
        WizardPrompts *prompts = nullptr;
        MessageService *messages = nullptr;
        ShellHelpers *shell = nullptr;
    };

    explicit ExportToDbWizard(const Services &services, QWidget *parent = nullptr);
    ~ExportToDbWizard() override;

    DatabaseSettingsPage *settingsPage() const { return m_settingsPage; }
    QPushButton *openDatabaseButton() const { return m_openDatabase; }
    /// The export run (what `timerExport` starts).
    void runExport();

    void initializePage(int id) override;

  private:
    Services m_services;
    DatabaseSettingsPage *m_settingsPage = nullptr;
    QPushButton *m_openDatabase = nullptr;
};

} // namespace rowcrate

/*
 * Builds the SQLite export wizard on top of DataSetWizard. The database settings page becomes the
 * options page, and the log page gains an "Open database" button and runs the export. Entering the
 * options page marks the selection and hands the result sets to the settings page for table names,
 * and entering the last page clears the log. runExport collects the settings page's choices into
 * SqliteExportRun options and resolves each selected offer to a memory table that still exists. It
 * then runs the export with every line going to the log and enables the button only when the run
 * returns true.
 */
#include "output/widgets/export_to_db_wizard.h"

#include "core/shell_helpers.h"
#include "output/sqlite_export_run.h"
#include "output/widgets/database_settings_page.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/data_set_selection_page.h"
#include "widgetkit/scoped_busy_cursor.h"
#include "widgetkit/tab_data_sets.h"
#include "widgetkit/wizard_log_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace rowcrate
{

ExportToDbWizard::ExportToDbWizard(const Services &services, QWidget *parent)
    : DataSetWizard(*services.settings, parent), m_services(services)
{
    Q_ASSERT(m_services.settings && m_services.prompts && m_services.messages && m_services.shell);
    setObjectName(QStringLiteral("frmExportToDB"));
    setWindowTitle(tr("Export to SQLite Database"));

    // The settings page shares the wizard's prompts and message service, which must outlive the
    // wizard.
    m_settingsPage = new DatabaseSettingsPage(*m_services.prompts, *m_services.messages, this);
    setOptionsPage(m_settingsPage);

    WizardLogPage *page = logPage();
    page->setTitle(tr("Exporting data sets"));
    page->setSubTitle(tr("Rowcrate is now exporting the data sets into the SQLite database."));
    // The button stays disabled until a run returns true, so it never offers a file that was not
    // written.
    m_openDatabase = new QPushButton(tr("Open database"), page);
    m_openDatabase->setObjectName(QStringLiteral("btnOpenDatabase"));
    m_openDatabase->setEnabled(false);
    page->buttonRow()->addWidget(m_openDatabase);
    page->buttonRow()->addStretch(1);
    // The log page calls this when it runs, so the export starts from the last page and not from
    // this constructor.
    page->setRun([this] { runExport(); });
    connect(m_openDatabase, &QPushButton::clicked, this,
            [this] { m_services.shell->openFileOrFolder(m_settingsPage->fileName()); });

    // The five settings-page controls are registered with the form storage before restoreSettings
    // runs, so their stored values are loaded into them on opening.
    formStorage().addText(m_settingsPage->fileNameEdit());
    formStorage().addChecked(m_settingsPage->overwriteBox());
    formStorage().addChecked(m_settingsPage->synchronousOffBox());
    formStorage().addChecked(m_settingsPage->exclusiveBox());
    formStorage().addChecked(m_settingsPage->dropTableBox());
    restoreSettings();
    applyFontFix(this);
}

ExportToDbWizard::~ExportToDbWizard() = default;

void ExportToDbWizard::initializePage(int id)
{
    // Entering the database page from the first one takes the selection made there.
    if (id == OptionsPage) {
        // The selection made on the first page is marked before the table names are filled, so the
        // settings page names only the chosen data sets.
        selectionPage()->markSelection();
        m_settingsPage->fillTableNames(memResultSets());
    } else if (id == CompletePage) {
        // Clearing the log here keeps a second visit to the last page from adding to the previous
        // run's lines.
        logPage()->clearLog();
    }
    DataSetWizard::initializePage(id);
}

void ExportToDbWizard::runExport()
{
    WizardLogPage *page = logPage();
    // This lets pending paint events through before the blocking export, but not clicks or keys,
    // so the log page appears without user input reaching it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_openDatabase->setEnabled(false);
    page->setRunning(true);
    bool exists = false;
    {
        // The busy cursor lasts only for this block and is restored before the page leaves its
        // running state.
        ScopedBusyCursor busy;
        const QString fileName = m_settingsPage->fileName();
        // The name the page returns is written back into the editor, so the stored
        // edtFileName_Text and the "Open database" target match the file that was used.
        m_settingsPage->fileNameEdit()->setText(fileName);
        selectionPage()->markSelection();

        SqliteExportRun::Options options;
        options.fileName = fileName;
        options.overwrite = m_settingsPage->overwriteBox()->isChecked();
        options.exclusive = m_settingsPage->exclusiveBox()->isChecked();
        options.synchronousOff = m_settingsPage->synchronousOffBox()->isChecked();
        options.dropTables = m_settingsPage->dropTableBox()->isChecked();

        // Data sets whose query window has gone since the wizard opened are left out.
        const TabDataSets source(queryWindowTabs());
        std::vector<SqliteExportRun::Item> items;
        for (const DataSetOffer &offer : memResultSets().selectedRows()) {
            // A null table means the offer's query window or result set is no longer found, and
            // that offer is skipped.
            if (const MemoryTable *table = source.table(offer.queryWindowId, offer.resultSetId))
                items.push_back({table, m_settingsPage->tableNameFor(offer.id)});
        }
        // The log callback captures the page pointer, and the page outlives the synchronous run.
        exists =
            SqliteExportRun::run(options, items, [page](const QString &line) { page->log(line); });
    }
    page->setRunning(false);
    m_openDatabase->setEnabled(exists);
}

} // namespace rowcrate

/*
 * Builds the package wizard and runs its last step. The constructor wires up the options page, the
 * log page's run action and the form fields kept in settings, and it creates the table store once.
 * When the log page runs, runExport marks the page as running and calls writePackage. writePackage
 * collects the chosen data sets that the query windows still hold, fills the write options from
 * the options page and the shared option values, and hands them to PackageWriter. When a progress
 * display is given, the two phases of the write share one bar, and a write that fails without
 * being cancelled is shown in an error box.
 */
#include "packages/widgets/create_package_wizard.h"

#include "core/help_topics.h"
#include "core/message_service.h"
#include "core/settings_section.h"
#include "packages/package_writer.h"
#include "packages/table_store.h"
#include "packages/widgets/output_file_options_page.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/data_set_selection_page.h"
#include "widgetkit/progress_display.h"
#include "widgetkit/scoped_busy_cursor.h"
#include "widgetkit/tab_data_sets.h"
#include "widgetkit/wizard_log_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScopeGuard>

#include <algorithm>

namespace rowcrate
{

CreatePackageWizard::CreatePackageWizard(const Services &services, QWidget *parent)
    : DataSetWizard(*services.settings, parent), m_services(services)
{
    // The settings, option values and prompts are dereferenced below without further checks;
    // messages and progress may be null.
    Q_ASSERT(m_services.settings && m_services.options && m_services.prompts);
    setObjectName(QStringLiteral("frmCreatePackage"));
    setWindowTitle(tr("Create Package"));
    HelpTopics::setContext(this, HelpTopics::kPackageCreation);

    m_optionsPage = new OutputFileOptionsPage(*m_services.prompts, this);
    setOptionsPage(m_optionsPage);
    logPage()->setTitle(tr("Creating package"));
    logPage()->setSubTitle(tr("Rowcrate is now creating the package containing the data sets "
                              "you selected."));
    // Running the log page calls runExport on this wizard.
    logPage()->setRun([this] { runExport(); });

    // The store is made once per wizard. When that fails, the error text is kept, and every later
    // run logs it instead of writing.
    m_store = TableStore::create(&m_storeError);

    // The file name and the two check boxes are registered before restoreSettings is called.
    formStorage().addText(m_optionsPage->fileNameEdit());
    formStorage().addChecked(m_optionsPage->includeSqlBox());
    formStorage().addChecked(m_optionsPage->encryptBox());
    restoreSettings();
    applyFontFix(this);
}

CreatePackageWizard::~CreatePackageWizard() = default;

void CreatePackageWizard::runExport()
{
    WizardLogPage *page = logPage();
    // Lets pending paint events through so the log page is drawn before the blocking work starts;
    // user input events are not processed here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    page->setRunning(true);
    // The write runs synchronously between the two setRunning calls.
    const PackageWriter::Result written = writePackage();
    page->setRunning(false);
    // A package that could not be written is reported; "< &Back" leads to another try.
    if (!written.success && !written.cancelled && m_services.messages)
        m_services.messages->showErrorBox(written.errorText, {});
}

PackageWriter::Result CreatePackageWizard::writePackage()
{
    ScopedBusyCursor busy;
    WizardLogPage *page = logPage();
    auto log = [page](const QString &message) { page->log(message); };

    selectionPage()->markSelection();
    const QString outputName = m_optionsPage->outputName();
    // Puts the final name, with the extension rule applied, back into the edit, so the text that
    // is kept is the name actually written.
    m_optionsPage->fileNameEdit()->setText(outputName);

    // Without a store nothing is written: the saved error is logged and returned as a failure,
    // which runExport then shows.
    if (!m_store) {
        log(QStringLiteral("export started"));
        log(QStringLiteral("  error: ") + m_storeError);
        return {false, m_storeError, 0};
    }

    // Data sets whose query window has gone since the wizard opened are left out.
    const TabDataSets source(queryWindowTabs());
    std::vector<PackageDataSetInput> inputs;
    // Each selected row names a query window and a result set. packageInput yields nothing when
    // that pair is gone, so the list can be shorter than the selection, or empty.
    for (const DataSetOffer &offer : memResultSets().selectedRows()) {
        if (auto input = source.packageInput(offer.queryWindowId, offer.resultSetId,
                                             m_optionsPage->includeSql()))
            inputs.push_back(std::move(*input));
    }

    PackageWriteOptions options;
    options.outputPath = outputName;
    options.password = m_optionsPage->password();
    options.encryption = m_optionsPage->encryption();
    // Compression is read from the shared options on every run rather than kept from construction.
    options.compression = m_services.options->compression;
    options.comments = m_optionsPage->comments();
    ProgressDisplay *progress = m_services.progress;
    // Without a progress display the writer gets no progress callbacks.
    if (!progress)
        return PackageWriter().write(inputs, options, *m_store, log);
    // Copying the rows into table files fills the first half of the bar, compressing them the
    // second.
    constexpr qint64 kHalf = 1000;
    // The bar runs from 0 to 2 * kHalf, that is 2000.
    progress->begin(this, tr("Creating package..."), 2 * kHalf);
    // Ends the display on every way out of this function.
    const auto end = qScopeGuard([progress] { progress->end(); });
    // Maps done/total onto 0..kHalf, clamping done to total; a zero or negative total counts as a
    // finished phase. Example: 1000 of 4000 gives 250, and 5000 of 4000 gives 1000.
    const auto half = [](qint64 done, qint64 total) {
        return total > 0 ? std::min(done, total) * kHalf / total : kHalf;
    };
    // Both callbacks capture progress and half by reference, so they are valid only during the
    // write call below. The result of advance is passed back to the writer.
    options.copyProgress = [&](qint64 done, qint64 total) {
        return progress->advance(half(done, total), 2 * kHalf);
    };
    // The second phase starts at kHalf, so 500 of 1000 shows as 1500 of 2000.
    options.progress = [&](qint64 done, qint64 total) {
        return progress->advance(kHalf + half(done, total), 2 * kHalf);
    };
    return PackageWriter().write(inputs, options, *m_store, log);
}

} // namespace rowcrate

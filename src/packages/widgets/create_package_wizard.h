#pragma once

#include "packages/package_writer.h"
#include "widgetkit/data_set_wizard.h"

#include <memory>

namespace rowcrate
{

class MessageService;
class OutputFileOptionsPage;
class ProgressDisplay;
class TableStore;
class WizardPrompts;
struct OptionValues;

/**
 * "Create Package" (`frmCreatePackage`): writes the chosen data sets of the open query windows,
 * with their layouts, notes and, when asked, their SQL text, into a new package, optionally
 * encrypted. The writing runs on the last page through PackageWriter into the wizard's own
 * table store and logs every step; going back and running again writes a new package holding
 * only the selection of that run.
 *
 * Stored in section "frmCreatePackage": the size, `edtFileName_Text`, `cbIncludeSQL_Checked`
 * and `cbEncrypt_Checked`; passwords never. The services must outlive the wizard.
 */
class CreatePackageWizard : public DataSetWizard
{
    Q_OBJECT

  public:
    struct Services {
        SettingsStore *settings = nullptr;
        /// The compression level comes from here at the start of every run.
        const OptionValues *options = nullptr;
        WizardPrompts *prompts = nullptr;
        /// Reports a package that could not be written.
        MessageService *messages = nullptr;
        /// Shows how the writing advances and lets the user cancel it; none shows nothing.
        ProgressDisplay *progress = nullptr;
    };

    explicit CreatePackageWizard(const Services &services, QWidget *parent = nullptr);
    ~CreatePackageWizard() override;

    OutputFileOptionsPage *optionsPage() const { return m_optionsPage; }
    /// The writing run (what `timerExport` starts).
    void runExport();
    /// The store the tables are copied into; none when it could not be made.
    TableStore *tableStore() const { return m_store.get(); }

  private:
    PackageWriter::Result writePackage();

    Services m_services;
    OutputFileOptionsPage *m_optionsPage = nullptr;
    std::unique_ptr<TableStore> m_store;
    QString m_storeError;
};

} // namespace rowcrate

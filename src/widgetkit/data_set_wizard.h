#pragma once

#include "core/data_set_candidate.h"
#include "core/data_set_offers.h"
#include "widgetkit/form_storage.h"

#include <QPointer>
#include <QWizard>

#include <QTabWidget>

namespace rowcrate
{

class DataSetSelectionPage;
class SettingsStore;
class WizardLogPage;

/**
 * What the package-creation and SQLite-export wizards share: the offered data sets
 * (`memResultSets`), the main window's page control they fetch the chosen ones from, the
 * selection page first and the log page last, the button captions, a minimum size of
 * 590 x 490, placement centred over the owner, and the form storage of the window's size and
 * chosen controls (restored by restoreSettings(), saved when the wizard closes).
 *
 * On the log page only "< &Back" and "&Finish" are shown; while its work runs the wizard
 * cannot be closed.
 */
class DataSetWizard : public QWizard
{
    Q_OBJECT

  public:
    enum PageId { SelectPage = 0, OptionsPage = 1, CompletePage = 2 };

    DataSetWizard(SettingsStore &settings, QWidget *parent = nullptr);
    ~DataSetWizard() override;

    /// Offers one data set; called before the wizard is shown, in tab and data-set order.
    void addDataSet(int queryWindowId, int resultSetId, qint64 rowCount);
    void addDataSets(const QList<DataSetCandidate> &candidates);
    DataSetOffers &memResultSets() { return m_offers; }

    /// The main window's page control (`pgcMain`) the chosen data sets are fetched from.
    void setQueryWindowTabs(QTabWidget *tabs) { m_tabs = tabs; }
    QTabWidget *queryWindowTabs() const { return m_tabs; }

    DataSetSelectionPage *selectionPage() const { return m_selectPage; }
    WizardLogPage *logPage() const { return m_logPage; }

    void done(int result) override;

  protected:
    /// Adds the middle page between the selection page and the log page.
    void setOptionsPage(QWizardPage *page);
    FormStorage &formStorage() { return m_storage; }
    /// Applies the stored size and values; subclasses call it once their controls exist.
    void restoreSettings();
    void showEvent(QShowEvent *event) override;

  private:
    void pageChanged(int id);

    DataSetOffers m_offers;
    QPointer<QTabWidget> m_tabs;
    FormStorage m_storage;
    DataSetSelectionPage *m_selectPage = nullptr;
    WizardLogPage *m_logPage = nullptr;
    bool m_placed = false;
};

} // namespace rowcrate

/*
 * Builds the shared frame of the data-set wizards: button captions, the selection page over the
 * wizard's offers at SelectPage and the log page at CompletePage. Subclasses can slot an options
 * page in between. Closing is refused while the log page reports running work; otherwise the form
 * settings are saved first. On its first show the wizard centres itself over its parent's window.
 */
#include "widgetkit/data_set_wizard.h"

#include "core/message_box_geometry.h"
#include "widgetkit/data_set_selection_page.h"
#include "widgetkit/wizard_log_page.h"

#include <QAbstractButton>
#include <QTabWidget>

namespace rowcrate
{

DataSetWizard::DataSetWizard(SettingsStore &settings, QWidget *parent)
    : QWizard(parent), m_storage(settings, this)
{
    setWizardStyle(QWizard::ModernStyle);
    setMinimumSize(590, 490);
    setOption(QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::BackButton, tr("< &Back"));
    setButtonText(QWizard::NextButton, tr("&Next >"));
    setButtonText(QWizard::FinishButton, tr("&Finish"));
    setButtonText(QWizard::CancelButton, tr("Cancel"));

    // The page refers to the wizard's m_offers, so offers added before the page is entered appear
    // when it rebuilds.
    m_selectPage = new DataSetSelectionPage(m_offers, this);
    m_logPage = new WizardLogPage(this);
    setPage(SelectPage, m_selectPage);
    setPage(CompletePage, m_logPage);
    connect(this, &QWizard::currentIdChanged, this, &DataSetWizard::pageChanged);
}

DataSetWizard::~DataSetWizard() = default;

void DataSetWizard::addDataSet(int queryWindowId, int resultSetId, qint64 rowCount)
{
    m_offers.add(queryWindowId, resultSetId, rowCount);
}

void DataSetWizard::addDataSets(const QList<DataSetCandidate> &candidates)
{
    m_offers.add(candidates);
}

void DataSetWizard::setOptionsPage(QWizardPage *page)
{
    setPage(OptionsPage, page);
}

void DataSetWizard::restoreSettings()
{
    m_storage.restore();
}

void DataSetWizard::pageChanged(int id)
{
    // The last page offers only "< &Back" and "&Finish".
    setOption(QWizard::NoCancelButton, id == CompletePage);
}

void DataSetWizard::done(int result)
{
    // Returning without calling QWizard::done keeps the wizard open for any close routed through
    // done() while the log page's work runs.
    if (m_logPage->isRunning())
        return;
    m_storage.save();
    QWizard::done(result);
}

void DataSetWizard::showEvent(QShowEvent *event)
{
    QWizard::showEvent(event);
    // Placement happens only on the first show, so later shows keep the current position. Without
    // a parent, the platform's placement stays.
    if (m_placed)
        return;
    m_placed = true;
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr)
        move(MessageBoxGeometry::centredOver(owner->frameGeometry(), frameGeometry().size()));
}

} // namespace rowcrate

#pragma once

#include <QWizardPage>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace rowcrate
{

class DataSetOffers;

/**
 * The first page of both wizards (`pageSelectDataSets`): the check-box tree `tvResultSets`
 * of the offered data sets, one three-state "Query window %d" node per query window with a
 * "Data set %d (%d rows)" node per data set, "&Select all", "&Deselect all" and the counter
 * `lblResultSetCount`. The tree is rebuilt, all checked and expanded, whenever the page is
 * entered from the start; "&Next >" is enabled while at least one data set is checked.
 * The offers must outlive the page.
 */
class DataSetSelectionPage : public QWizardPage
{
    Q_OBJECT

  public:
    explicit DataSetSelectionPage(DataSetOffers &offers, QWidget *parent = nullptr);

    void initializePage() override;
    bool isComplete() const override;

    /// Rebuilds the tree from the offers, everything checked and expanded.
    void rebuildTree();
    /// Checks or unchecks every query-window node; their data sets follow.
    void setAllChecked(bool checked);
    /// Clears every offer's mark, then marks the offers of the checked data-set nodes.
    void markSelection();
    int checkedCount() const { return m_checkedCount; }

    QTreeWidget *tree() const { return m_tree; }
    QLabel *counter() const { return m_counter; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *deselectAllButton() const { return m_deselectAll; }

  private:
    void tvResultSetsChecked();

    DataSetOffers &m_offers;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_deselectAll = nullptr;
    int m_checkedCount = 0;
    bool m_rebuilding = false;
};

} // namespace rowcrate

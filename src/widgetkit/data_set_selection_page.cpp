/*
 * Shows the offered data sets as a two-level check tree and writes the checked ones back into the
 * shared offers. Each run of consecutive offers with the same query-window id gets one tristate
 * node, and each offer gets one checkable child under it. initializePage() rebuilds the tree with
 * everything checked. The select/deselect buttons and user toggles all end in
 * tvResultSetsChecked(), which recounts the checked children, updates the counter label and emits
 * completeChanged so that isComplete() can enable the next step. m_rebuilding keeps the
 * itemChanged handler quiet while the code changes check states itself, and markSelection() copies
 * the choice into the offers.
 */
#include "widgetkit/data_set_selection_page.h"

#include "core/data_set_offers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rowcrate
{

namespace
{

// Each data-set item stores its offer's id under this role, and markSelection() reads it back to
// mark that offer.
constexpr int kIdRole = Qt::UserRole;

} // namespace

DataSetSelectionPage::DataSetSelectionPage(DataSetOffers &offers, QWidget *parent)
    : QWizardPage(parent), m_offers(offers)
{
    setObjectName(QStringLiteral("pageSelectDataSets"));
    setTitle(tr("Select data sets"));
    setSubTitle(tr("Select the data sets you want to include in the package."));

    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(tr("Available data sets"), this);
    caption->setObjectName(QStringLiteral("lblAvailableDataSets"));
    layout->addWidget(caption);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvResultSets"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    caption->setBuddy(m_tree);
    layout->addWidget(m_tree, 1);

    auto *row = new QHBoxLayout;
    m_selectAll = new QPushButton(tr("&Select all"), this);
    m_selectAll->setObjectName(QStringLiteral("btnSelectAll"));
    m_deselectAll = new QPushButton(tr("&Deselect all"), this);
    m_deselectAll->setObjectName(QStringLiteral("btnDeselectAll"));
    m_counter = new QLabel(DataSetOffers::selectionCountText(0), this);
    m_counter->setObjectName(QStringLiteral("lblResultSetCount"));
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_selectAll);
    row->addWidget(m_deselectAll);
    row->addStretch(1);
    row->addWidget(m_counter);
    layout->addLayout(row);

    connect(m_selectAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(m_deselectAll, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    // Only changes the user makes in column 0 trigger a recount. Changes made inside rebuildTree()
    // or setAllChecked() are skipped, and each of those calls does one explicit recount
    // afterwards.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        if (column == 0 && !m_rebuilding)
            tvResultSetsChecked();
    });
}

void DataSetSelectionPage::initializePage()
{
    rebuildTree();
}

void DataSetSelectionPage::rebuildTree()
{
    // Adding items and setting their check states emits itemChanged, and the flag keeps those
    // signals from recounting a half-built tree.
    m_rebuilding = true;
    m_tree->clear();
    QTreeWidgetItem *window = nullptr;
    int windowId = 0;
    for (const DataSetOffer &offer : m_offers.rows()) {
        // A new window node starts whenever the id differs from the previous offer's, so offers
        // 1,1,2,1 give three window nodes. The null test makes the first offer start a node even
        // when its id is 0.
        if (!window || offer.queryWindowId != windowId) {
            windowId = offer.queryWindowId;
            window = new QTreeWidgetItem(
                m_tree, {DataSetOffers::queryWindowCaption(windowId, offer.packageFile)});
            // With ItemIsAutoTristate the node's state follows its children: checked, unchecked,
            // or partially checked.
            window->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                             Qt::ItemIsAutoTristate);
            window->setCheckState(0, Qt::Unchecked);
        }
        auto *dataSet = new QTreeWidgetItem(
            window, {DataSetOffers::dataSetCaption(offer.resultSetId, offer.rowCount)});
        dataSet->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        dataSet->setData(0, kIdRole, offer.id);
        dataSet->setCheckState(0, Qt::Unchecked);
    }
    m_rebuilding = false;
    // Checking everything also recounts, so the counter and the completeness state are refreshed
    // after the rebuild.
    setAllChecked(true);
    m_tree->expandAll();
}

void DataSetSelectionPage::setAllChecked(bool checked)
{
    m_rebuilding = true;
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *window = m_tree->topLevelItem(i);
        // Children first, so the window's own state settles on what it is told.
        for (int j = 0; j < window->childCount(); ++j)
            window->child(j)->setCheckState(0, state);
        window->setCheckState(0, state);
    }
    m_rebuilding = false;
    // One recount after the whole batch, because itemChanged was ignored while the flag was set.
    tvResultSetsChecked();
}

void DataSetSelectionPage::tvResultSetsChecked()
{
    int count = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *window = m_tree->topLevelItem(i);
        for (int j = 0; j < window->childCount(); ++j) {
            // Only data-set nodes are counted, so a partially checked window contributes just its
            // checked children.
            if (window->child(j)->checkState(0) == Qt::Checked)
                ++count;
        }
    }
    m_counter->setText(DataSetOffers::selectionCountText(count));
    // isComplete() reads this cached count, which keeps its last value until the next recount.
    m_checkedCount = count;
    Q_EMIT completeChanged();
}

bool DataSetSelectionPage::isComplete() const
{
    return m_checkedCount > 0;
}

void DataSetSelectionPage::markSelection()
{
    // Clearing every mark first means that offers unchecked in the tree end up unselected.
    m_offers.clearSelection();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *window = m_tree->topLevelItem(i);
        for (int j = 0; j < window->childCount(); ++j) {
            const QTreeWidgetItem *dataSet = window->child(j);
            if (dataSet->checkState(0) == Qt::Checked)
                m_offers.select(dataSet->data(0, kIdRole).toInt());
        }
    }
}

} // namespace rowcrate

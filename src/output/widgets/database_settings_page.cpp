/*
 * Builds the SQLite wizard's database settings page in code and fills its three-column grid from
 * the selected data-set offers. fillTableNames stores each offer's id on its Source cell under
 * kIdRole; tableNameFor scans for that id later to read back the typed name. The proposed names
 * come from TableNameCheck for the same list of source captions and query windows. validatePage
 * first commits any open cell editor, then passes every name and source to TableNameCheck::check
 * and stops on its first finding. isComplete depends only on the trimmed file name and is checked
 * again on each edit.
 */
#include "output/widgets/database_settings_page.h"

#include "core/data_set_offers.h"
#include "core/message_service.h"
#include "output/table_name_check.h"
#include "widgetkit/wizard_prompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace rowcrate
{

namespace
{

// Role on each Source cell that holds the offer id.
constexpr int kIdRole = Qt::UserRole;

QCheckBox *checkBox(const QString &text, bool checked, QWidget *parent, const char *name)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}

// Leaves out ItemIsEditable, so AllEditTriggers opens editors only in the Table name column.
QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

DatabaseSettingsPage::DatabaseSettingsPage(WizardPrompts &prompts, MessageService &messages,
                                           QWidget *parent)
    : QWizardPage(parent), m_prompts(prompts), m_messages(messages)
{
    setObjectName(QStringLiteral("pageDBSettings"));
    setTitle(tr("Database properties"));
    setSubTitle(tr("Enter the properties of the SQLite database to store the exported data "
                   "sets in."));

    auto *layout = new QVBoxLayout(this);
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("edtFileName"));
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("btnBrowse"));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(tr("Browse"));
    auto *fileLabel = new QLabel(tr("Database &file name"), this);
    fileLabel->setObjectName(QStringLiteral("lblFileName"));
    fileLabel->setBuddy(m_fileName);
    layout->addWidget(fileLabel);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(m_browse);
    layout->addLayout(fileRow);

    m_overwrite = checkBox(tr("&Overwrite existing file"), false, this, "cbOverwrite");
    layout->addWidget(m_overwrite);

    auto *options = new QGroupBox(tr("SQLite &options"), this);
    options->setObjectName(QStringLiteral("gbSQLiteOptions"));
    auto *optionsLayout = new QHBoxLayout(options);
    m_exclusive = checkBox(tr("&Exclusive access"), true, options, "cbExclusive");
    m_synchronousOff = checkBox(tr("&Synchronous off"), true, options, "cbSynchronousOff");
    optionsLayout->addWidget(m_exclusive);
    optionsLayout->addWidget(m_synchronousOff);
    optionsLayout->addStretch(1);
    layout->addWidget(options);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("grdTableNames"));
    m_grid->setHorizontalHeaderLabels({tr("Source"), tr("Rows"), tr("Table name")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(SourceColumn, 120);
    m_grid->setColumnWidth(RowsColumn, 120);
    m_grid->setColumnWidth(TableNameColumn, 160);
    // In the editable column, typing, double clicks and focus changes all start the editor.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto *gridLabel = new QLabel(tr("&Table names"), this);
    gridLabel->setObjectName(QStringLiteral("lblTableNames"));
    gridLabel->setBuddy(m_grid);
    layout->addWidget(gridLabel);
    layout->addWidget(m_grid, 1);

    m_dropTable = checkBox(tr("&Drop table if already exiists"), true, this, "cbDropTableIfExists");
    layout->addWidget(m_dropTable);

    // Makes the wizard call isComplete again, so "Next" follows the file name as it is typed.
    connect(m_fileName, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
    connect(m_browse, &QToolButton::clicked, this, &DatabaseSettingsPage::browse);
}

QString DatabaseSettingsPage::fileName() const
{
    return m_fileName->text().trimmed();
}

bool DatabaseSettingsPage::isComplete() const
{
    return !fileName().isEmpty();
}

void DatabaseSettingsPage::fillTableNames(const DataSetOffers &offers)
{
    // Clearing first makes each new row's index start at 0, which lines up the grid rows with
    // sources and names.
    m_grid->setRowCount(0);
    const QBrush nameBackground = palette().brush(QPalette::ToolTipBase);
    const QBrush nameForeground = palette().brush(QPalette::ToolTipText);
    QStringList sources;
    QList<int> windows;
    // First pass only collects the "Data set N" captions and query windows for proposedNames; for
    // example resultSetId 3 gives "Data set 3".
    for (const DataSetOffer &offer : offers.selectedRows()) {
        sources.append(tr("Data set %1").arg(offer.resultSetId));
        windows.append(offer.queryWindowId);
    }
    const QStringList names = TableNameCheck::proposedNames(sources, windows);
    // The second pass indexes sources[row] and names[row] by grid row, so it depends on
    // selectedRows returning the same rows in the same order as in the first pass.
    for (const DataSetOffer &offer : offers.selectedRows()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        const QString &source = sources[row];
        QTableWidgetItem *sourceItem = fixedItem(source);
        sourceItem->setData(kIdRole, offer.id);
        m_grid->setItem(row, SourceColumn, sourceItem);
        QTableWidgetItem *rowsItem = fixedItem(QString::number(offer.rowCount));
        rowsItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->setItem(row, RowsColumn, rowsItem);
        // The only cell that keeps the default editable flags; the tool-tip colours set it apart
        // from the fixed columns.
        auto *nameItem = new QTableWidgetItem(names[row]);
        nameItem->setBackground(nameBackground);
        nameItem->setForeground(nameForeground);
        m_grid->setItem(row, TableNameColumn, nameItem);
    }
}

QString DatabaseSettingsPage::tableNameFor(int offerId) const
{
    // Linear scan by offer id; the text is returned untrimmed, and an unknown id gives an empty
    // string.
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (m_grid->item(row, SourceColumn)->data(kIdRole).toInt() == offerId)
            return m_grid->item(row, TableNameColumn)->text();
    }
    return {};
}

bool DatabaseSettingsPage::validatePage()
{
    // A cell still being edited counts with what it shows: moving the current cell away
    // commits its editor.
    const QModelIndex current = m_grid->currentIndex();
    // Clearing the current index and then restoring it commits the editor and leaves the same cell
    // current.
    m_grid->setCurrentIndex(QModelIndex());
    m_grid->setCurrentIndex(current);
    QStringList names;
    QStringList sources;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        names << m_grid->item(row, TableNameColumn)->text();
        sources << m_grid->item(row, SourceColumn)->text();
    }
    // The finding is false when nothing is wrong; otherwise its row and its two texts describe the
    // first problem.
    const TableNameCheck::Finding finding = TableNameCheck::check(names, sources);
    if (!finding)
        return true;
    m_messages.showErrorBox(finding.firstText, finding.secondText);
    // Selects the offending name cell and moves focus to the grid so it can be corrected straight
    // away.
    m_grid->setCurrentCell(finding.row, TableNameColumn);
    m_grid->setFocus();
    return false;
}

void DatabaseSettingsPage::browse()
{
    // The filter is a pipe-separated list of description and pattern pairs, and 2 is passed
    // through as the preselected filter; an empty result (cancel) leaves the edit unchanged.
    const QString chosen = m_prompts.saveFileName(
        this, m_fileName->text(), tr("All files (*.*)|*.*|SQLite file(*.db;*.db3)|*.db;*.db3"), 2,
        QString());
    if (!chosen.isEmpty())
        m_fileName->setText(chosen);
}

} // namespace rowcrate

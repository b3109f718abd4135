/*
 * Keeps the offered data sets in the order added, with ids 1, 2, and so on, marks which ones are
 * selected and builds the translated captions for them.
 */
#include "core/data_set_offers.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace rowcrate
{

void DataSetOffers::add(int queryWindowId, int resultSetId, qint64 rowCount,
                        const QString &packageFile)
{
    DataSetOffer row;
    // Ids follow insertion order, so id n is always at index n - 1, which find() and select() rely
    // on.
    row.id = static_cast<int>(m_rows.size()) + 1;
    row.queryWindowId = queryWindowId;
    row.resultSetId = resultSetId;
    row.rowCount = rowCount;
    row.packageFile = packageFile;
    m_rows.push_back(row);
}

void DataSetOffers::add(const QList<DataSetCandidate> &candidates)
{
    for (const DataSetCandidate &c : candidates)
        add(c.queryWindow, c.dataSet, c.rowCount, c.packageFile);
}

const DataSetOffer *DataSetOffers::find(int id) const
{
    // Ids outside 1 to the row count give nullptr.
    if (id < 1 || id > static_cast<int>(m_rows.size()))
        return nullptr;
    return &m_rows[static_cast<size_t>(id - 1)];
}

void DataSetOffers::clearSelection()
{
    for (DataSetOffer &row : m_rows)
        row.selected = false;
}

bool DataSetOffers::select(int id)
{
    if (!find(id))
        return false;
    m_rows[static_cast<size_t>(id - 1)].selected = true;
    return true;
}

std::vector<DataSetOffer> DataSetOffers::selectedRows() const
{
    std::vector<DataSetOffer> out;
    for (const DataSetOffer &row : m_rows) {
        if (row.selected)
            out.push_back(row);
    }
    return out;
}

QString DataSetOffers::queryWindowCaption(int queryWindowId, const QString &packageFile)
{
    const QString caption =
        QCoreApplication::translate("DataSetOffers", "Query window %1").arg(queryWindowId);
    if (packageFile.isEmpty())
        return caption;
    // Only the file name goes into the caption, without its folder, e.g. "Query window 2 (data)".
    return caption + QStringLiteral(" (") + QFileInfo(packageFile).fileName() + QLatin1Char(')');
}

QString DataSetOffers::dataSetCaption(int resultSetId, qint64 rowCount)
{
    return QCoreApplication::translate("DataSetOffers", "Data set %1 (%2 rows)")
        .arg(resultSetId)
        .arg(rowCount);
}

QString DataSetOffers::selectionCountText(int count)
{
    // A count of one gets its own singular text; zero and larger counts use the plural form.
    if (count == 1)
        return QCoreApplication::translate("DataSetOffers", "1 data set selected");
    return QCoreApplication::translate("DataSetOffers", "%1 data sets selected").arg(count);
}

} // namespace rowcrate

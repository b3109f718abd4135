#pragma once

#include "core/data_set_candidate.h"

#include <QList>
#include <QString>

#include <vector>

namespace rowcrate
{

/// One row of the offer table: a data set the wizards can take.
struct DataSetOffer {
    int id = 0;            ///< 1, 2, ... in the order added; the key the tree nodes hold
    int queryWindowId = 0; ///< 1-based tab position of its query window
    int resultSetId = 0;   ///< 1-based data-set number within that window
    qint64 rowCount = 0;
    bool selected = false;
    QString packageFile; ///< of its query window; empty when it holds no package
};

/**
 * The data sets offered to package creation and the SQLite export (`memResultSets`), filled
 * in tab order, and within a tab in data-set order, before the wizard is shown. `selected`
 * marks the ones the user chose for the current run.
 */
class DataSetOffers
{
  public:
    void add(int queryWindowId, int resultSetId, qint64 rowCount, const QString &packageFile = {});
    void add(const QList<DataSetCandidate> &candidates);

    const std::vector<DataSetOffer> &rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.empty(); }
    const DataSetOffer *find(int id) const;

    void clearSelection();
    /// Marks the row with this id; false when there is none.
    bool select(int id);
    /// The marked rows in table order.
    std::vector<DataSetOffer> selectedRows() const;

    /// "Query window %d", followed by the package's file name in brackets when there is one
    /// (two packages would otherwise read alike).
    static QString queryWindowCaption(int queryWindowId, const QString &packageFile = {});
    /// "Data set %d (%d rows)".
    static QString dataSetCaption(int resultSetId, qint64 rowCount);
    /// "1 data set selected" for one, "%d data sets selected" otherwise.
    static QString selectionCountText(int count);

  private:
    std::vector<DataSetOffer> m_rows;
};

} // namespace rowcrate

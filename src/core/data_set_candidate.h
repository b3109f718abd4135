#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace rowcrate
{

/**
 * A data set offered to package creation and the SQLite export: the query-window number
 * (1-based tab position in the main window), the data-set number (1-based within the window)
 * and its row count.
 */
struct DataSetCandidate {
    int queryWindow = 0;
    int dataSet = 0;
    qint64 rowCount = 0;
    /// The package file its query window was opened for; empty for other windows.
    QString packageFile;

    bool operator==(const DataSetCandidate &) const = default;

    /// One candidate per row count. `rowCountsPerTab` holds, per main-window tab in order, the
    /// row counts of its query window, or nothing for a tab without one; tab numbers count all
    /// tabs, so a tab without a query window leaves a gap.
    static QList<DataSetCandidate>
    collect(const QList<std::optional<QList<qint64>>> &rowCountsPerTab);
};

} // namespace rowcrate

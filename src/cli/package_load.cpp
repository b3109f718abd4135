/*
 * Adapts PackageReader's callbacks to one ItemHandler: data sets that were read and data sets that
 * failed both become Items, failures are counted, and every callback returns false once a stop is
 * requested so the reader ends early.
 */
#include "cli/package_load.h"

#include "cli/stop_signals.h"

namespace rowcrate
{

PackageLoad::Result PackageLoad::run(ZipArchiveReader &zip, TableStore &store, Tables tables,
                                     const ItemHandler &handler,
                                     const std::function<bool(int position)> &wanted)
{
    Result result;
    PackageReader reader;
    reader.setReadTables(tables == Tables::Read);
    reader.setWanted(wanted);
    PackageReader::Callbacks callbacks;
    callbacks.dataSetRead = [&](PackageDataSet &dataSet) {
        // The data set is moved into the item, which leaves the reader's object moved-from after
        // this callback.
        Item item{std::move(dataSet), {}};
        // The reader delivered this data set, but a missing table file still counts it as failed.
        if (!item.dataSet.hasTable) {
            item.errorText = QStringLiteral("the package holds no table file %1.nx1")
                                 .arg(item.dataSet.tableName);
            ++result.failedDataSets;
        }
        handler(item);
        return !StopSignals::stopRequested();
    };
    callbacks.progress = [](int, qint64) { return !StopSignals::stopRequested(); };
    callbacks.stopRequested = &StopSignals::stopRequested;
    callbacks.dataSetFailed = [&](const PackageDataSet &dataSet, const QString &errorText) {
        // Only the descriptive fields are copied and no table comes along, so handlers must check
        // ok() before using the table.
        Item item;
        item.dataSet.position = dataSet.position;
        item.dataSet.datasetId = dataSet.datasetId;
        item.dataSet.tableName = dataSet.tableName;
        item.dataSet.notes = dataSet.notes;
        item.dataSet.hasSql = dataSet.hasSql;
        item.dataSet.sql = dataSet.sql;
        item.errorText = errorText;
        ++result.failedDataSets;
        handler(item);
        return !StopSignals::stopRequested();
    };
    // Data set failures do not fail result.read; they show up only in failedDataSets.
    result.read = reader.read(zip, store, callbacks, result.extras);
    return result;
}

} // namespace rowcrate

#pragma once

#include "packages/package_reader.h"

#include <functional>

namespace rowcrate
{

class TableStore;
class ZipArchiveReader;

/// Reads a package for a command without stopping at a data set that cannot
/// be read: each data set is handed over in package order, read or with the
/// reason it failed (a missing table file counts as a failure), then the cell
/// notes and comments are read. An error outside the data sets (summary,
/// notes, comments) ends the read; the data sets handed over before stay.
/// A stop request (StopSignals) ends it after the current step.
class PackageLoad
{
  public:
    struct Item {
        PackageDataSet dataSet; ///< without a table when it failed
        QString errorText;      ///< empty when the data set was read
        bool ok() const { return errorText.isEmpty(); }
    };
    enum class Tables {
        Read,    ///< every table into its data set, as the viewer loads a package
        Extract, ///< table files only into the store's folder, for local SQL
    };
    struct Result {
        PackageReader::Result read;
        PackageReader::Extras extras;
        int failedDataSets = 0;
        bool ok() const { return read.ok() && failedDataSets == 0; }
    };
    using ItemHandler = std::function<void(Item &item)>;

    /// zip: the package, open with its password set (PackageOpener). wanted: which data sets
    /// (0-based positions) to read; unset for all.
    static Result run(ZipArchiveReader &zip, TableStore &store, Tables tables,
                      const ItemHandler &handler,
                      const std::function<bool(int position)> &wanted = {});
};

} // namespace rowcrate

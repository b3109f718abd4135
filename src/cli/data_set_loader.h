#pragma once

#include "packages/package_reader.h"

#include <QString>

#include <map>
#include <vector>

namespace rowcrate
{

/// Reads the chosen data sets of a package named on the command line into
/// memory for a command that writes them elsewhere. Opens the package as
/// PackageOpener does, reads it with PackageLoad and keeps the tables of the
/// chosen data sets only. Every problem is reported on standard error here;
/// load() returns the exit status to end with when it is not Console::Success.
class DataSetLoader
{
  public:
    struct Loaded {
        /// The chosen data sets that could be read, by 1-based number.
        std::map<int, PackageDataSet> dataSets;
        int dataSetCount = 0; ///< how many the package has
        int unreadable = 0;   ///< chosen data sets that could not be read (reported)
        /// The package's cell notes table as stored (no columns when it has none).
        MemoryTable cellNotes;
    };

    /// wanted: 1-based data set numbers, empty for all. A number the package
    /// does not have fails the load. A chosen data set that cannot be read is
    /// reported and counted in unreadable; the load still succeeds.
    static int load(const QString &path, const QString &passwordFile,
                    const std::vector<int> &wanted, Loaded &out);

    /// Whether writing output would replace the package file itself.
    static bool wouldReplace(const QString &package, const QString &output);
};

} // namespace rowcrate

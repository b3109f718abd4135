/*
 * Opens a package, creates a table store and runs PackageLoad over it with two callbacks. One is a
 * filter that skips unwanted data sets by 0-based position. The other keeps each wanted data set
 * under its 1-based number, or records why it could not be read. Every problem is written to
 * standard error and turned into the exit status.
 */
#include "cli/data_set_loader.h"

#include "cli/console.h"
#include "cli/package_load.h"
#include "cli/package_opener.h"
#include "cli/stop_signals.h"
#include "packages/table_store.h"

#include <QFileInfo>

#include <algorithm>

namespace rowcrate
{

int DataSetLoader::load(const QString &path, const QString &passwordFile,
                        const std::vector<int> &wanted, Loaded &out)
{
    const PackageOpener::Result opened = PackageOpener::open(path, passwordFile);
    if (!opened.ok) {
        Console::error(path + QStringLiteral(": ") + opened.errorText);
        return Console::Failure;
    }
    QString storeError;
    const auto store = TableStore::create(&storeError);
    if (!store) {
        Console::error(storeError);
        return Console::Failure;
    }

    auto isWanted = [&](int number) {
        return wanted.empty() || std::find(wanted.begin(), wanted.end(), number) != wanted.end();
    };
    QStringList unreadable;
    PackageLoad::Result loaded = PackageLoad::run(
        *opened.archive, *store, PackageLoad::Tables::Read, [&](PackageLoad::Item &item) {
            // Positions are 0-based and numbers 1-based, so position 0 is data set 1.
            const int number = item.dataSet.position + 1;
            if (!isWanted(number))
                return;
            if (!item.ok()) {
                unreadable.push_back(QStringLiteral("%1: data set %2 (%3) could not be read: %4")
                                         .arg(path)
                                         .arg(number)
                                         .arg(item.dataSet.tableName, item.errorText));
                return;
            }
            out.dataSets.emplace(number, std::move(item.dataSet));
        },
        [&](int position) { return isWanted(position + 1); });
    // A stop request is checked before the read result, so an interrupted load reports the
    // interruption rather than a read error.
    if (StopSignals::stopRequested())
        return Console::interrupted();
    if (!loaded.read.ok()) {
        Console::error(QStringLiteral("%1: %2").arg(path, loaded.read.errorText));
        return Console::Failure;
    }
    out.dataSetCount = loaded.extras.dataSetCount;
    if (loaded.extras.hasNotes)
        out.cellNotes = std::move(loaded.extras.notes);
    // Numbers can only be checked after reading, because the count comes from the package. With
    // wanted {5} and three data sets, the load fails with "there is no data set 5; the package has
    // 3", before any unreadable-data-set messages are printed.
    for (int number : wanted) {
        if (number > out.dataSetCount) {
            Console::error(QStringLiteral("%1: there is no data set %2; the package has %3")
                               .arg(path)
                               .arg(number)
                               .arg(out.dataSetCount));
            return Console::Failure;
        }
    }
    for (const QString &message : unreadable)
        Console::error(message);
    out.unreadable = int(unreadable.size());
    return Console::Success;
}

bool DataSetLoader::wouldReplace(const QString &package, const QString &output)
{
    const QFileInfo p(package);
    const QFileInfo o(output);
    // Both files must exist, so an output that does not exist yet never matches. Canonical paths
    // compare equal through links and relative names.
    return p.exists() && o.exists() && p.canonicalFilePath() == o.canonicalFilePath();
}

} // namespace rowcrate

#pragma once

#include "core/memory_table.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace rowcrate
{

/// A cell note of a data set: the row identifier and field index it sits on.
struct PackageCellNote {
    qint64 rowIndex = 0;
    int colIndex = 0;
    QString text;
};

/// A table too large to hold, written straight into its table file.
class PackageTableSource
{
  public:
    virtual ~PackageTableSource() = default;
    /// Writes the table file at path as table `table` (TableFileWriter); false with the reason,
    /// and whether the disk rather than the data failed.
    virtual bool writeTable(const QString &path, const QString &table, QString *errorText,
                            bool *storageFailed) = 0;
    /// The grid layout as dsN.ini text, asked once the table is written.
    virtual std::optional<QByteArray> layoutIni() const = 0;
};

/// One data set as a package holds it: its table in display order (or a source that writes it),
/// and what goes with it. The package writer takes it; an open query window hands its data sets
/// out in this form.
struct PackageDataSetInput {
    const MemoryTable *table = nullptr;
    PackageTableSource *source = nullptr; ///< used when there is no table
    QString notes;
    std::optional<QString> sql;          ///< nullopt writes NULL into the summary
    std::optional<QByteArray> layoutIni; ///< the grid layout as dsN.ini text, if any
    std::vector<PackageCellNote> cellNotes;
};

} // namespace rowcrate

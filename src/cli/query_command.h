#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

/// "rowcrate query": runs one SQL statement over a package's data sets (the
/// tables ds1, ds2, ... by their bare names, as local SQL in the viewer) and
/// prints the result as CSV (CsvWriter) on standard output. The row
/// identifier column SQLROWSUNIQUEIDENTIFIER is left out, as everywhere
/// data sets are shown or exported.
class QueryCommand
{
  public:
    static QString help();
    static int run(const QStringList &arguments);
};

} // namespace rowcrate

#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

/// "rowcrate info": reads a package as the viewer loads it (every data set
/// into memory) and lists its data sets with their tables, row counts,
/// columns, notes, SQL and cell-note counts, then the comments. A data set
/// that cannot be read is listed as such, reported on standard error, and
/// makes the exit status 1.
class InfoCommand
{
  public:
    static QString help();
    static int run(const QStringList &arguments);
};

} // namespace rowcrate

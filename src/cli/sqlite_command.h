#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

/// "rowcrate sqlite": copies data sets of a package into tables of a SQLite
/// database through SqliteExportRun, with the run's log on standard error.
/// The exit status is 1 when the database could not be opened or any table
/// failed; the other tables are still written.
class SqliteCommand
{
  public:
    static QString help();
    static int run(const QStringList &arguments);
};

} // namespace rowcrate

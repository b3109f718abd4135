#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

/// "rowcrate create": runs queries over a SQLite database and writes their
/// results, with data-set notes, cell notes, SQL and comments, into a new
/// package, optionally password protected.
class CreateCommand
{
  public:
    static QString help();
    static int run(const QStringList &arguments);
};

} // namespace rowcrate

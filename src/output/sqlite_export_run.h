#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace rowcrate
{

class MemoryTable;

/// One run of the SQLite export without its wizard: opens the database, exports
/// every table in order and logs each step through the log callback (the caller
/// adds time stamps). A failed table is logged and the run goes on with the next
/// one. With `overwrite` an existing file is replaced by a new database, built
/// beside it and put in its place when the run ends; a database that cannot be
/// opened leaves the old file as it was.
class SqliteExportRun
{
  public:
    struct Options {
        QString fileName;
        bool overwrite = false;
        bool exclusive = true;
        bool synchronousOff = true;
        bool dropTables = true;
    };
    struct Item {
        const MemoryTable *table = nullptr; ///< borrowed for the run
        QString tableName;
    };
    using Log = std::function<void(const QString &line)>;

    /// Returns whether the database file exists afterwards.
    static bool run(const Options &options, const std::vector<Item> &items, const Log &log);
};

} // namespace rowcrate

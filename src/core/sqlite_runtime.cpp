#include "core/sqlite_runtime.h"

#include <sqlite3.h>

#include <mutex>

namespace rowcrate
{

void SqliteRuntime::configure()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Only takes effect before the library is initialised; later it is a no-op.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

} // namespace rowcrate

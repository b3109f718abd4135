#pragma once

namespace rowcrate
{

/// Process-wide SQLite settings, applied once before the library starts.
class SqliteRuntime
{
  public:
    /// Turns off SQLite's memory statistics, which take a lock around every
    /// allocation; nothing here reads them. Safe to call any number of times.
    static void configure();
};

} // namespace rowcrate

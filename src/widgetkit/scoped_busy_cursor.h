#pragma once

namespace rowcrate
{

/**
 * Shows the busy cursor for as long as it lives; the cursor shown before comes back however
 * the scope is left. Instances nest: each one restores exactly the override it set.
 */
class ScopedBusyCursor
{
  public:
    ScopedBusyCursor();
    ~ScopedBusyCursor();
    ScopedBusyCursor(const ScopedBusyCursor &) = delete;
    ScopedBusyCursor &operator=(const ScopedBusyCursor &) = delete;
};

} // namespace rowcrate

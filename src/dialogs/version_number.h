#pragma once

#include <QString>

namespace rowcrate
{

/**
 * Versions compared by number: "0.10.0" is newer than "0.9.3". Parts are split at '.', each
 * counts by its leading digits (none: 0), and missing parts count as 0, so "1.2" equals "1.2.0".
 */
class VersionNumber
{
  public:
    /// Negative when `a` is older than `b`, zero when they are the same number, else positive.
    static int compare(const QString &a, const QString &b);
};

} // namespace rowcrate

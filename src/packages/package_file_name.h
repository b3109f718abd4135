#pragma once

#include <QString>

namespace rowcrate
{

/// The name a new package is written under.
class PackageFileName
{
  public:
    /// `typed` (already trimmed) with ".rcb" appended unless its extension is ".rcb" in any
    /// letter case; another extension is kept and ".rcb" goes after it. Dots in folder names
    /// do not count as an extension.
    static QString outputName(const QString &typed);
};

} // namespace rowcrate

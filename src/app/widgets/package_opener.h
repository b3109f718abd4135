#pragma once

#include <QString>

namespace rowcrate
{

class PackageHost;

/// Checks, tests and opens a package in a new query window of the host, reporting every
/// failure itself.
class PackageOpener
{
  public:
    virtual ~PackageOpener() = default;

    virtual void openPackage(PackageHost &host, const QString &fileName) = 0;
};

} // namespace rowcrate

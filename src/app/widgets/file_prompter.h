#pragma once

#include <QString>

class QWidget;

namespace rowcrate
{

/// Asks the user for files to open. An empty result means the user cancelled.
class FilePrompter
{
  public:
    virtual ~FilePrompter() = default;

    /// An existing package file ("Load Rowcrate package").
    virtual QString openPackageFile(QWidget *parent) = 0;
    /// An existing SQL script file ("Load SQL script").
    virtual QString openScriptFile(QWidget *parent) = 0;
};

} // namespace rowcrate

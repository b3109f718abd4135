#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

/**
 * The packages named on the viewer's command line (`rowcrate-viewer FILE.rcb ...`), as a file
 * manager passes them: paths, relative to the working folder or absolute, or file: URLs.
 * Arguments that begin with "-" are options and are skipped (Qt takes its own before), unless
 * they follow "--".
 */
class StartupArguments
{
  public:
    /// `arguments` without the program name; the files as absolute paths, in their order.
    static QStringList packageFiles(const QStringList &arguments, const QString &workingFolder);
};

} // namespace rowcrate

#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

/// "rowcrate export": reads one data set of a package and writes it as an
/// .xls or .xlsx workbook, an HTML page, a text file or XML through the
/// export engine (DataSetExporter), which leaves the row identifier column
/// out. A failed export is reported with the engine's text (status 1).
class ExportCommand
{
  public:
    static QString help();
    static int run(const QStringList &arguments);
};

} // namespace rowcrate

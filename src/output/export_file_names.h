#pragma once

#include "output/export_settings.h"

#include <QString>

namespace rowcrate
{

/// File names of the data-set export: each format's default extension and file-dialog filter
/// (in the "label|patterns|label|patterns" form), and the rule that gives a typed name the
/// extension of the chosen format.
class ExportFileNames
{
  public:
    /// ".xls", ".html", ".xml", ".txt" or ".xlsx".
    static QString defaultExtension(ExportFormat format);
    /// The format's own filter entry, such as "Text files (*.txt;*.csv)|*.txt;*.csv".
    static QString filterEntry(ExportFormat format);
    /// "All files (*.*)|*.*|" followed by the format's entry; the second entry is preselected.
    static QString fileNameFilter(ExportFormat format);
    /// Index (0-based) of the preselected entry of fileNameFilter().
    static constexpr int kPreselectedFilter = 1;
    /// The filter of the HTML template editor.
    static QString templateFilter();

    /// The name, trimmed, with its extension (from the last dot after the last slash) replaced
    /// by the format's; a name without a dot gets it appended. An empty (or blank) name stays
    /// empty.
    static QString withDefaultExtension(const QString &fileName, ExportFormat format);
};

} // namespace rowcrate

/*
 * Maps each export format to its extension and file-dialog filter, and rewrites a typed file name
 * to carry the chosen format's extension. The filter strings alternate labels and patterns,
 * separated by '|'.
 */
#include "output/export_file_names.h"

namespace rowcrate
{

QString ExportFileNames::defaultExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls:
        return QStringLiteral(".xls");
    case ExportFormat::Html:
        return QStringLiteral(".html");
    case ExportFormat::Xml:
        return QStringLiteral(".xml");
    case ExportFormat::Text:
        return QStringLiteral(".txt");
    case ExportFormat::Xlsx:
        return QStringLiteral(".xlsx");
    }
    // A value outside the enumeration gets an empty extension.
    return {};
}

QString ExportFileNames::filterEntry(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls:
        return QStringLiteral("Excel files (*.xls)|*.xls");
    case ExportFormat::Html:
        return QStringLiteral("HTML files (*.htm;*.html)|*.htm;*.html");
    case ExportFormat::Xml:
        return QStringLiteral("XML files (*.xml)|*.xml");
    case ExportFormat::Text:
        return QStringLiteral("Text files (*.txt;*.csv)|*.txt;*.csv");
    case ExportFormat::Xlsx:
        return QStringLiteral("Excel workbooks (*.xlsx)|*.xlsx");
    }
    return {};
}

QString ExportFileNames::fileNameFilter(ExportFormat format)
{
    // The leading catch-all entry is why kPreselectedFilter is 1.
    return QStringLiteral("All files (*.*)|*.*|") + filterEntry(format);
}

QString ExportFileNames::templateFilter()
{
    return QStringLiteral("All files (*.*)|*.*|HTML files (*.htm,*.html)|*.htm;*.html");
}

QString ExportFileNames::withDefaultExtension(const QString &fileName, ExportFormat format)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty())
        return {};
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last '/'. So "out/data.csv" becomes "out/data.xls", while
    // "dir.v2/report" keeps its whole name and gains ".xls". A name that is only ".cfg" becomes
    // just the new extension.
    const QString stem = dot > slash ? name.left(dot) : name;
    return stem + defaultExtension(format);
}

} // namespace rowcrate

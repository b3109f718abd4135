#include "output/data_set_exporter.h"

#include "core/export_notes.h"
#include "output/html_template.h"
#include "output/spreadsheet_export_writer.h"
#include "output/text_export_writer.h"
#include "output/xls_workbook_writer.h"
#include "output/xlsx_workbook_writer.h"
#include "output/xml_export_writer.h"

namespace rowcrate
{

// Picks the writer for the settings' format, runs it on the table and returns its outcome
// unchanged. Only HTML loads a template first; if loading fails, the export ends as Failed with
// the loader's text. The two workbook formats share SpreadsheetExportWriter and differ only in the
// workbook object handed to it. The HTML writer is a member, so it persists between exports, while
// the other writers are made fresh for each call.
ExportOutcome DataSetExporter::exportDataSet(const MemoryTable &table,
                                             const ExportSettings &settings,
                                             const ExportProgress &progress,
                                             const ExportNotes *givenNotes)
{
    // Without the option nothing changes, not even an empty notes column.
    ExportNotes none;
    // With the option on but no notes supplied, the writers get the empty local set, which lives
    // until the switch returns, so a notes column still appears.
    const ExportNotes *notes = settings.includeNotes ? (givenNotes ? givenNotes : &none) : nullptr;
    switch (settings.format) {
    case ExportFormat::Html: {
        QStringList lines;
        QString error;
        if (!HtmlTemplate::load(settings.templateFileName, &lines, &error))
            return ExportOutcome::failed(settings.fileName, error);
        return m_html.write(table, settings.fileName, lines, progress, notes);
    }
    case ExportFormat::Xml:
        return XmlExportWriter().write(table, settings.fileName, progress, notes);
    case ExportFormat::Text:
        return TextExportWriter().write(table, settings.fileName, settings.textSeparator(),
                                        settings.fixedWidth, progress, notes);
    case ExportFormat::Xls: {
        XlsWorkbookWriter workbook;
        return SpreadsheetExportWriter().write(table, settings.fileName, workbook, progress, notes);
    }
    case ExportFormat::Xlsx: {
        XlsxWorkbookWriter workbook;
        return SpreadsheetExportWriter().write(table, settings.fileName, workbook, progress, notes);
    }
    }
    // Reached only for a format value outside the enumeration.
    return {ExportOutcome::Status::NotAvailable, settings.fileName,
            QStringLiteral("This file format is not available.")};
}

} // namespace rowcrate

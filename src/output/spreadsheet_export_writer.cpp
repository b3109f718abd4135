/*
 * Writes a memory table into a workbook through WorkbookWriter. Each sheet starts with a header
 * row of field labels, followed by data rows placed by the workbook's placeDataRow, which decides
 * when a new sheet begins. Cells are typed by storage class, noted cells get comments, and the
 * data set's notes go on a sheet of their own after the data. Progress counts the rows written
 * plus a share for saving, scaled by saveWeight, and save() fills that share through a callback. A
 * writer failure returns failed() with the workbook's error text; a cancel returns canceled.
 */
#include "output/spreadsheet_export_writer.h"

#include "core/export_notes.h"
#include "core/memory_table.h"
#include "output/exported_columns.h"
#include "output/workbook_writer.h"

namespace rowcrate
{

namespace
{

// Progress is reported at positions 0, 4096, 8192 and so on, so the first row reports at once.
constexpr qint64 kProgressEvery = 4096;
// Every integer up to 2^53 is a double; past it a number cell would show a neighbour.
constexpr qint64 kLargestExactInteger = qint64(1) << 53;

// Fills row 0 of the current sheet. Cell column c takes the label of table field columns[c], so
// headers line up with the data cells written by write().
bool writeHeader(WorkbookWriter &workbook, const MemoryTable &table, const std::vector<int> &columns)
{
    for (size_t c = 0; c < columns.size(); ++c) {
        if (!workbook.writeText(0, int(c), table.field(columns[c]).label(), CellStyle::Header))
            return false;
    }
    return true;
}

/// A number cell when a double holds the integer, else its exact decimal text.
bool writeInteger(WorkbookWriter &workbook, int row, int col, qint64 value)
{
    // Example: 2^53 = 9007199254740992 is still exact and becomes a number cell, while 2^53 + 1
    // becomes the text "9007199254740993".
    if (value > kLargestExactInteger || value < -kLargestExactInteger)
        return workbook.writeText(row, col, QString::number(value));
    return workbook.writeNumber(row, col, double(value));
}

bool writeCell(WorkbookWriter &workbook, int row, int col, const MemoryTable &table, qsizetype tableRow,
               int field)
{
    // A null value leaves the cell blank and counts as success, so the row goes on.
    if (table.isNull(tableRow, field))
        return true;
    const FieldType type = table.field(field).type;
    switch (storageClass(type)) {
    case StorageClass::Int:
        // Booleans are stored in the integer class but are written as the text "True" or "False"
        // rather than as 1 or 0.
        if (type == FieldType::Boolean)
            return workbook.writeText(row, col, table.boolValue(tableRow, field) ? u"True" : u"False");
        return writeInteger(workbook, row, col, table.intValue(tableRow, field));
    case StorageClass::Float:
        return workbook.writeNumber(row, col, table.floatValue(tableRow, field));
    case StorageClass::DateTime:
        // Time fields become their display text. Date fields become date cells without a time
        // part; every other date-time type passes true to keep the time.
        if (type == FieldType::Time)
            return workbook.writeText(row, col, table.displayText(tableRow, field));
        return workbook.writeDate(row, col, table.dateTimeValue(tableRow, field), type != FieldType::Date);
    case StorageClass::Text:
        return workbook.writeText(row, col, table.textValue(tableRow, field));
    // Binary and typeless values leave the cell blank.
    case StorageClass::Bytes:
    case StorageClass::None:
        break;
    }
    return true;
}

bool writeNotesSheet(WorkbookWriter &workbook, const QString &notes)
{
    if (!workbook.addSheet(SpreadsheetExportWriter::notesSheetName()))
        return false;
    const QStringList lines = notes.split(QLatin1Char('\n'));
    // Lines past the sheet's row limit are dropped. Empty lines are skipped but keep their row, so
    // line i always lands on row i.
    for (qsizetype i = 0; i < lines.size() && i < workbook.maxRowsPerSheet(); ++i) {
        if (!lines[i].isEmpty() && !workbook.writeText(int(i), 0, lines[i]))
            return false;
    }
    return true;
}

} // namespace

ExportOutcome SpreadsheetExportWriter::write(const MemoryTable &table, const QString &fileName,
                                             WorkbookWriter &workbook,
                                             const ExportProgress &progress,
                                             const ExportNotes *notes) const
{
    // The entries of columns are table field indexes in output order; the position c in this list
    // is the workbook column.
    const std::vector<int> columns = exportedColumns(table);
    const ExportNotes::Lookup lookup(notes, table);
    // The lambda reads the workbook's error text only when it is called, so it reports the failure
    // that just happened.
    auto failed = [&] { return ExportOutcome::failed(fileName, workbook.errorString()); };

    int sheet = 0;
    if (!workbook.addSheet(WorkbookWriter::sheetName(0)) || !writeHeader(workbook, table, columns))
        return failed();
    const qint64 rows = table.rowCount();
    // Writing the file is a share of the bar when it takes as long as writing the cells.
    const auto saveRows = static_cast<qint64>(static_cast<double>(rows) * workbook.saveWeight());
    const qint64 total = rows + saveRows;
    for (qint64 position = 0; position < rows; ++position) {
        // placeDataRow maps a display position to a sheet and a row. When the sheet changes, a new
        // sheet and its header are written before this row's cells.
        const SheetPlace place = workbook.placeDataRow(position);
        if (place.sheet != sheet) {
            sheet = place.sheet;
            if (!workbook.addSheet(WorkbookWriter::sheetName(sheet)) || !writeHeader(workbook, table, columns))
                return failed();
        }
        // rowAt turns the display position into the stored row, which is used both for the values
        // and for the note lookup.
        const qsizetype tableRow = table.rowAt(position);
        for (size_t c = 0; c < columns.size(); ++c) {
            if (!writeCell(workbook, place.row, int(c), table, tableRow, columns[c]))
                return failed();
            const QString *note = lookup.isEmpty() ? nullptr : lookup.cell(tableRow, columns[c]);
            if (note && !workbook.addComment(place.row, int(c), *note))
                return failed();
        }
        // A cancel returns before notes or saving, so the workbook is never saved.
        if (progress && position % kProgressEvery == 0 && !progress(position, total))
            return ExportOutcome::canceled(fileName);
    }
    if (notes && !notes->dataSetNotes().isEmpty() &&
        !writeNotesSheet(workbook, notes->dataSetNotes()))
        return failed();
    if (progress && saveRows > 0) {
        // Example: done 0.5 with rows 10000 and saveRows 5000 reports 12500 of 15000. The lambda
        // captures locals by reference and is called from save() below, while they still exist.
        workbook.setSaveProgress([&](double done) {
            return progress(rows + static_cast<qint64>(done * static_cast<double>(saveRows)),
                            total);
        });
    }
    if (!workbook.save(fileName))
        return workbook.saveCancelled() ? ExportOutcome::canceled(fileName) : failed();
    // The final report reaches total, so the bar always completes on success.
    if (progress)
        progress(total, total);
    return ExportOutcome::succeeded(fileName);
}

} // namespace rowcrate

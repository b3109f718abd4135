#pragma once

#include "output/workbook_writer.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace rowcrate
{

/**
 * Writes an Office Open XML workbook (.xlsx), following the WorkbookWriter contract: at most
 * 1,048,576 rows and 16,384 columns per sheet.
 *
 * Each sheet's rows are deflated as they are written (on the other processors, ParallelDeflater)
 * into a temporary file, so memory does not grow with the row count and the costly compression
 * runs beside the cell writing; save() deflates each sheet's head (its extent and column widths,
 * known only at the end) and tail on their own, joins them around the rows into one deflate
 * stream and writes the archive through a PendingFile. Numbers are written with the digits that
 * read back exactly (NumberText) and in the same notation whatever the C library's locale; texts
 * are inline strings, characters XML cannot carry as _xHHHH_ escapes. An empty text is stored as a
 * blank cell. A cell that follows the previous one of its row carries no reference, and a plain
 * cell no style index (the default format is the plain look).
 */
class XlsxWorkbookWriter final : public WorkbookWriter
{
  public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxCols = 16384;

    XlsxWorkbookWriter();
    ~XlsxWorkbookWriter() override;

    int maxRowsPerSheet() const override { return MaxRows; }
    int maxColumns() const override { return MaxCols; }
    /// The sheets are deflated while the cells are written; saving copies them.
    double saveWeight() const override { return 0.05; }

  protected:
    bool beginSheet(const QString &name) override;
    bool putNumber(int row, int col, double value, CellStyle style) override;
    bool putText(int row, int col, QStringView text, CellStyle style) override;
    bool putBlank(int row, int col, CellStyle style) override;
    bool writeFile(const QString &path) override;

  private:
    /// Starts the cell's row element when it opens a new row, then the cell's own start.
    void beginCell(int row, int col, CellStyle style);
    bool flushRows(bool last);
    /// The start of sheet index's part: extent, view and column widths, up to its rows.
    QByteArray sheetHead(int index) const;
    bool writeArchive(const QString &archivePath);

    struct SheetRows;
    /// One per sheet: its <row> elements, deflated.
    std::vector<std::unique_ptr<SheetRows>> rows_;
    QByteArray buffer_; ///< XML of the current sheet not yet deflated
    int openRow_ = -1;  ///< row whose element is open in the current sheet, -1 when none
    int openCol_ = -1;  ///< column of the open row's last cell
};

} // namespace rowcrate

#pragma once

#include "output/workbook_writer.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace rowcrate
{

/**
 * Writes an Office Open XML workbook (.xlsx), following the WorkbookWriter contract: at most
 * 1,048,576 rows and 16,384 columns per sheet.
 *
 * Each sheet's rows are streamed as XML into a temporary file while they are written, so memory
 * does not grow with the row count; save() builds the archive in a private temporary file (the
 * sheets' column widths and extent go before their rows) and copies it to the target through
 * a PendingFile. Numbers are written with the digits that read back exactly (NumberText) and in the
 * same notation whatever the C library's locale; texts are inline strings, characters XML cannot
 * carry as _xHHHH_ escapes. An empty text is stored as a blank cell.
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
    /// Deflating the sheets costs about what writing their cells did.
    double saveWeight() const override { return 1.0; }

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
    bool copyTo(const QString &path);

    std::unique_ptr<QTemporaryFile> temp_;
    /// One file per sheet with its <row> elements.
    std::vector<std::unique_ptr<QTemporaryFile>> rows_;
    QByteArray buffer_; ///< XML of the current sheet not yet in its file
    int openRow_ = -1;  ///< row whose element is open in the current sheet, -1 when none
};

} // namespace rowcrate

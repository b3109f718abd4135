#pragma once

#include "output/workbook_writer.h"
#include "output/xls_string_table.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace rowcrate
{

class CompoundFileWriter;

/**
 * Writes a BIFF8 workbook (.xls, MS-XLS) inside a compound file, following the WorkbookWriter
 * contract: at most 65,536 rows and 256 columns per sheet.
 *
 * Cell records are encoded as they arrive into one byte buffer; past a threshold the
 * buffer moves to a temporary file, so memory stays near the string table plus one buffer. Texts
 * go to the shared string table; cell comments become notes (XlsNoteRecords). save() lays the
 * workbook out in two passes (sheet offsets depend on the size of everything before them) and
 * writes it through a PendingFile.
 */
class XlsWorkbookWriter final : public WorkbookWriter
{
  public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxCols = 256;
    static constexpr qsizetype DefaultSpoolThreshold = 8 * 1024 * 1024;

    /// spoolThreshold: bytes of cell records kept in memory before they move to a temporary file.
    explicit XlsWorkbookWriter(qsizetype spoolThreshold = DefaultSpoolThreshold);
    ~XlsWorkbookWriter() override;

    int maxRowsPerSheet() const override { return MaxRows; }
    int maxColumns() const override { return MaxCols; }

  protected:
    int maxCommentsPerSheet() const override;
    bool beginSheet(const QString &name) override;
    bool putNumber(int row, int col, double value, CellStyle style) override;
    bool putText(int row, int col, QStringView text, CellStyle style) override;
    bool putBlank(int row, int col, CellStyle style) override;
    bool writeFile(const QString &path) override;

  private:
    bool spoolIfFull();
    QByteArray globalsHead() const;
    QByteArray sheetHead(int sheet) const;
    QByteArray sheetTail(int sheet) const;
    quint64 sheetSize(int sheet) const;
    bool writeStream(CompoundFileWriter &out);
    bool copyCells(CompoundFileWriter &out, quint64 bytes);

    qsizetype spoolThreshold_;
    XlsStringTable strings_;
    QByteArray cells_;                      ///< encoded cell records not yet spooled
    std::unique_ptr<QTemporaryFile> spool_; ///< earlier cell records, in order
    quint64 spooled_ = 0;
    qsizetype memoryPos_ = 0;        ///< read position in cells_ while saving
    std::vector<quint64> cellBytes_; ///< per sheet: bytes of its cell records
    bool msecsUsed_ = false;         ///< a cell has the date-time format with milliseconds
    std::vector<QByteArray> noteRecords_; ///< per sheet: its comments' records, while saving
};

} // namespace rowcrate

#pragma once

#include "output/workbook_writer.h"

#include <QTemporaryFile>

#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace rowcrate
{

/**
 * Writes an Office Open XML workbook (.xlsx) through libxlsxwriter in its constant-memory mode,
 * following the WorkbookWriter contract: at most 1,048,576 rows and 16,384 columns per sheet.
 *
 * Rows are streamed to the library's temporary files as they are written, so memory does not
 * grow with the row count. The library writes the archive to a private temporary file, which
 * save() copies to the target through a PendingFile. An empty text is stored as a blank cell (the
 * library does not store empty strings).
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

  protected:
    bool beginSheet(const QString &name) override;
    bool putNumber(int row, int col, double value, CellStyle style) override;
    bool putText(int row, int col, QStringView text, CellStyle style) override;
    bool putBlank(int row, int col, CellStyle style) override;
    bool writeFile(const QString &path) override;

  private:
    bool open();
    bool check(int error);
    lxw_format *format(CellStyle style) const;
    bool copyTo(const QString &path);

    std::unique_ptr<QTemporaryFile> temp_;
    lxw_workbook *workbook_ = nullptr;
    std::vector<lxw_worksheet *> worksheets_;
    lxw_format *formats_[4] = {};
    QByteArray utf8_; ///< conversion buffer for texts
};

} // namespace rowcrate

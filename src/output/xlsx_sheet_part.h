#pragma once

#include "core/parallel_deflater.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

namespace rowcrate
{

/**
 * A sheet part of a workbook package, deflated already: its head (extent, view, column widths),
 * its rows deflated while they were written, and its tail, each a deflate stream of its own. The
 * head and the rows end on a byte boundary without the final block, so joined the three make one
 * stream; their CRCs are combined. libzip takes it as deflated data and copies it as it is.
 */
class XlsxSheetPart
{
  public:
    /// The deflate level of every sheet.
    static constexpr int kLevel = 6;

    /// `rows` is what deflating the file `rowsFile` gave (finished without the final block).
    XlsxSheetPart(const QByteArray &head, const QString &rowsFile,
                  const ParallelDeflater::Result &rows, const QByteArray &tail);
    ~XlsxSheetPart();
    XlsxSheetPart(const XlsxSheetPart &) = delete;
    XlsxSheetPart &operator=(const XlsxSheetPart &) = delete;

    /// False when deflating any of the three failed.
    bool isOk() const { return ok_; }
    /// A libzip source of the part; the part must live until the archive is closed.
    zip_source_t *source(zip_t *archive);

  private:
    static zip_int64_t callback(void *state, void *data, zip_uint64_t length,
                                zip_source_cmd_t command);
    zip_int64_t handle(void *data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t read(char *data, qint64 length);

    QByteArray head_; ///< deflated
    QFile rows_;
    QByteArray tail_; ///< deflated
    bool ok_ = false;
    qint64 size_ = 0;
    qint64 compressedSize_ = 0;
    quint32 crc_ = 0;
    int part_ = 0;
    qint64 offset_ = 0;
    zip_error_t error_;
};

} // namespace rowcrate

/*
 * Serves a sheet part to libzip as already-deflated data made of three pieces: a head and a tail
 * compressed here in memory, and the rows file deflated earlier. The constructor deflates the head
 * and tail, sums the sizes and combines the three CRCs. libzip then drives the object through
 * callback, which forwards to handle. read streams the head, the file and the tail in that order
 * as one deflate stream. The object must outlive the archive's use of the source.
 */
#include "output/xlsx_sheet_part.h"

#include <QBuffer>

#include <zlib.h>

#include <cstring>

namespace rowcrate
{

namespace
{

/// Raw deflate data of bytes; `last` ends the stream, else it ends on a byte boundary so
/// another stream may follow it.
ParallelDeflater::Result deflateBytes(const QByteArray &bytes, bool last, QByteArray &out)
{
    // out grows through the QBuffer as the deflater writes.
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    ParallelDeflater deflater(target, XlsxSheetPart::kLevel, 1);
    deflater.write(bytes);
    return deflater.finish(last);
}

} // namespace

XlsxSheetPart::XlsxSheetPart(const QByteArray &head, const QString &rowsFile,
                             const ParallelDeflater::Result &rows, const QByteArray &tail)
    : rows_(rowsFile)
{
    zip_error_init(&error_);
    const ParallelDeflater::Result first = deflateBytes(head, false, head_);
    const ParallelDeflater::Result last = deflateBytes(tail, true, tail_);
    ok_ = first.ok && last.ok && rows.ok;
    size_ = first.size + rows.size + last.size;
    compressedSize_ = head_.size() + rows.compressedSize + tail_.size();
    // crc32_combine takes the CRC of the earlier data, the CRC of the later data and the later
    // data's length, so the head's CRC is joined with the rows first and that result then with the
    // tail.
    crc_ = quint32(crc32_combine(crc32_combine(first.crc, rows.crc, z_off_t(rows.size)), last.crc,
                                 z_off_t(last.size)));
}

XlsxSheetPart::~XlsxSheetPart()
{
    zip_error_fini(&error_);
}

zip_source_t *XlsxSheetPart::source(zip_t *archive)
{
    return zip_source_function(archive, &XlsxSheetPart::callback, this);
}

zip_int64_t XlsxSheetPart::callback(void *state, void *data, zip_uint64_t length,
                                    zip_source_cmd_t command)
{
    return static_cast<XlsxSheetPart *>(state)->handle(data, length, command);
}

zip_int64_t XlsxSheetPart::handle(void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Resetting here lets libzip open the source again and read it from the start.
        part_ = 0;
        offset_ = 0;
        if (!rows_.open(QIODevice::ReadOnly)) {
            zip_error_set(&error_, ZIP_ER_OPEN, 0);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_READ:
        return read(static_cast<char *>(data), qint64(length));
    case ZIP_SOURCE_CLOSE:
        rows_.close();
        return 0;
    // Reporting both sizes, the deflate method and the CRC up front is what lets libzip store the
    // bytes without compressing them again.
    case ZIP_SOURCE_STAT: {
        auto *stat = static_cast<zip_stat_t *>(data);
        zip_stat_init(stat);
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        stat->size = zip_uint64_t(size_);
        stat->comp_size = zip_uint64_t(compressedSize_);
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->crc = crc_;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        if (length < sizeof(zip_file_attributes_t)) {
            zip_error_set(&error_, ZIP_ER_INVAL, 0);
            return -1;
        }
        // What libzip's own deflating at the normal level reports.
        auto *attributes = static_cast<zip_file_attributes_t *>(data);
        attributes->valid |=
            ZIP_FILE_ATTRIBUTES_VERSION_NEEDED | ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        attributes->version_needed = 20;
        attributes->general_purpose_bit_flags = 0;
        attributes->general_purpose_bit_mask = 0x0006;
        return sizeof(*attributes);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The -1 ends the list of supported commands.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

zip_int64_t XlsxSheetPart::read(char *data, qint64 length)
{
    qint64 done = 0;
    // part_ walks through 0 for the head, 1 for the rows file and 2 for the tail; 3 means done,
    // and a return of 0 then tells libzip the data has ended.
    while (done < length && part_ < 3) {
        if (part_ == 1) {
            const qint64 got = rows_.read(data + done, length - done);
            if (got < 0) {
                zip_error_set(&error_, ZIP_ER_READ, 0);
                return -1;
            }
            done += got;
            // A read of 0 marks the end of the rows file, so the tail follows.
            if (got == 0)
                ++part_;
            continue;
        }
        const QByteArray &bytes = part_ == 0 ? head_ : tail_;
        const qint64 n = std::min<qint64>(length - done, bytes.size() - offset_);
        std::memcpy(data + done, bytes.constData() + offset_, size_t(n));
        done += n;
        offset_ += n;
        // An empty head or tail copies nothing and moves on at once, since offset_ already equals
        // its size.
        if (offset_ == bytes.size()) {
            ++part_;
            offset_ = 0;
        }
    }
    return done;
}

} // namespace rowcrate

#pragma once

#include <QIODevice>
#include <QString>

#include <vector>

namespace rowcrate
{

/**
 * Writes a compound file (MS-CFB version 3, 512-byte sectors) that holds exactly one stream
 * below the root storage.
 *
 * The stream's size must be known up front: begin() writes the header, the caller then hands over
 * exactly that many bytes through write(), and finish() writes the allocation tables and the
 * directory. Streams shorter than 4096 bytes are padded with zeros to 4096 bytes so that they
 * never live in the mini stream. The stream sectors come first, then the FAT sectors, the DIFAT
 * sectors (only when more than 109 FAT sectors are needed) and the directory sector.
 *
 * The device is borrowed and must stay open for writing until finish(). Every call returns false
 * on failure with the reason in errorString(); after a failure the output is unusable.
 */
class CompoundFileWriter
{
  public:
    /// Largest stream size: sector numbers and the version 3 size field must stay below 2^31.
    static constexpr quint64 MaxStreamSize = 0x7FFFF000u;
    static constexpr quint64 MinStreamSize = 4096;
    static constexpr int SectorSize = 512;

    /// streamName: at most 31 UTF-16 units, such as "Workbook".
    CompoundFileWriter(QIODevice &out, const QString &streamName);

    bool begin(quint64 streamSize);
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    bool finish();

    QString errorString() const { return error_; }

    /// Sector counts of the layout for a stream of streamSize bytes.
    struct Layout {
        quint32 streamSectors = 0;
        quint32 fatSectors = 0;
        quint32 difatSectors = 0;
        quint32 totalSectors() const { return streamSectors + fatSectors + difatSectors + 1; }
    };
    static Layout layoutFor(quint64 streamSize);

  private:
    bool put(const QByteArray &bytes);
    bool fail(const QString &message);
    QByteArray header() const;
    QByteArray fatSectors() const;
    QByteArray difatSectors() const;
    QByteArray directorySector() const;

    QIODevice &out_;
    QString name_;
    Layout layout_;
    quint64 declaredSize_ = 0; ///< the size the caller announced
    quint64 paddedSize_ = 0;   ///< the size recorded in the directory
    quint64 written_ = 0;
    bool begun_ = false;
    QString error_;
};

} // namespace rowcrate

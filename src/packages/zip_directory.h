#pragma once

#include "packages/zip_result.h"

#include <QByteArray>

#include <vector>

class QIODevice;

namespace rowcrate
{

/// The central directory of a ZIP file read from its raw bytes, each entry checked against its
/// local header. libzip trusts the directory; this is what lets the reader refuse the archives
/// that abuse that trust:
///
/// - entries whose data overlap (several directory entries pointing at one block, or one
///   entry's data holding another's header), which multiply what a small file unpacks to;
/// - a local header that names another entry, or disagrees about the method, the encryption
///   flag, the CRC or the sizes (zeros are fine where a data descriptor follows);
/// - entries or a directory that do not lie inside the file, before the directory.
///
/// ZIP64 sizes and offsets are understood. Nothing is allocated beyond what the directory's
/// own size allows, and every failure is a ZipResult of kind Damaged naming the entry.
class ZipDirectory
{
  public:
    struct Entry {
        QByteArray name; ///< as stored, not decoded
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 localOffset = 0; ///< of the local header
        quint64 dataEnd = 0;     ///< one past the entry's data
    };

    /// Reads and checks the directory of `file` (open for reading, random access).
    static ZipResult read(QIODevice &file, std::vector<Entry> &entries);
};

} // namespace rowcrate

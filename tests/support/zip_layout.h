#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace rowcrate::test
{

/// Header fields of a ZIP file read straight from its bytes (no ZIP64, single disk), so tests can
/// check what a writer put on disk. The parser trusts nothing and returns nullopt on bad input.
struct ZipLayout {
    struct Entry {
        QByteArray name;
        // Central directory
        quint16 versionMadeBy = 0;
        quint16 versionNeeded = 0;
        quint16 flags = 0;
        quint16 method = 0;
        quint16 dosTime = 0;
        quint16 dosDate = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
        // Local header
        quint16 localVersionNeeded = 0;
        quint16 localFlags = 0;
        quint16 localMethod = 0;
        quint16 localDosTime = 0;
        qint64 dataOffset = 0;
        // Data descriptor after the data, if it carries its signature
        bool hasDescriptor = false;
        quint32 descriptorCrc = 0;
        quint32 descriptorCompressedSize = 0;
        quint32 descriptorSize = 0;
    };

    QList<Entry> entries;
    quint16 commentLength = 0;

    static std::optional<ZipLayout> parse(const QByteArray &bytes);
};

} // namespace rowcrate::test

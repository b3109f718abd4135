#pragma once

#include "core/memory_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

namespace rowcrate {

/// Outcome of reading or writing a record stream: ok, or the error text.
struct RecordStreamResult {
    bool ok = true;
    QString error;

    static RecordStreamResult failure(QString text) { return {false, std::move(text)}; }
};

/// The line-oriented text form of a memory table used for the "notes" and
/// "summary" entries of packages: a version line, the column definitions, a
/// header line of labels and one quoted line per row, UTF-8 with CR LF.
///
/// Reading is tolerant where writers differ: lines may end in CR LF, LF or
/// CR, the last line may lack its line end, and a "%" followed by anything
/// but "0", "c", "n" or "%" is kept as the two characters it is.
class RecordStream
{
public:
    /// The whole stream of a table, rows in physical order.
    static QByteArray write(const MemoryTable &table);
    /// Writes the stream to an open device; false with the device's error text.
    static RecordStreamResult write(const MemoryTable &table, QIODevice &device);

    /// Replaces the table's columns with the stream's definitions and appends
    /// its rows. An empty stream leaves the table as it was. On error the
    /// table holds the rows read before the failing line.
    /// With maxRows >= 0 reading stops quietly once the table holds that many rows.
    static RecordStreamResult read(QByteArrayView data, MemoryTable &table, qsizetype maxRows = -1);
    static RecordStreamResult readFile(const QString &path, MemoryTable &table);

    // Building blocks, public for their tests.
    /// Q(s): s between quotes with inner quotes doubled.
    static QString quote(QStringView text);
    static QString escapeText(QStringView text);
    static QString unescapeText(QStringView text);
    /// Six-bit text of bytes: least significant bit first, 32 + group.
    static QByteArray encodeSixBit(QByteArrayView bytes);
    static QByteArray decodeSixBit(QByteArrayView text);
};

} // namespace rowcrate

#pragma once

#include "core/memory_table.h"

#include <QByteArrayView>
#include <QString>

namespace rowcrate {

/// Names and table structures shared by package readers and writers.
class PackageTables
{
public:
    static constexpr int kMaxNoteLength = 1024;

    /// "ds" + (datasetId + 1) in decimal, without leading zeros.
    static QString tableName(int datasetId) { return QStringLiteral("ds%1").arg(qint64(datasetId) + 1); }
    static QString tableFileName(int datasetId) { return tableName(datasetId) + QStringLiteral(".nx1"); }
    static QString layoutFileName(int datasetId) { return tableName(datasetId) + QStringLiteral(".ini"); }

    /// The note as stored: at most kMaxNoteLength UTF-16 units, never ending
    /// in half a surrogate pair.
    static QString cutNote(QStringView note)
    {
        if (note.size() <= kMaxNoteLength)
            return note.toString();
        qsizetype length = kMaxNoteLength;
        if (note[length - 1].isHighSurrogate())
            --length;
        return note.left(length).toString();
    }

    /// ID (AutoInc), resultsetid, rowindex, colindex (Integer), notes (String 1024).
    static MemoryTable makeNotesTable();
    /// datasetid (Integer), notes (Memo), sql (Memo).
    static MemoryTable makeSummaryTable();

    /// Reads a "summary" entry into `summary`. A stream that cannot be read, or that yields
    /// no datasetid column (bytes of some other kind, another table's stream), lists no data
    /// sets, so the file is no package: false with the reason, naming the missing column.
    /// maxRows >= 0 stops reading quietly after that many rows.
    static bool readSummary(QByteArrayView bytes, MemoryTable &summary, QString *error,
                            qsizetype maxRows = -1);
};

} // namespace rowcrate

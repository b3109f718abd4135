#pragma once

#include "output/export_outcome.h"

#include <QChar>
#include <QString>

namespace rowcrate
{

class ExportNotes;
class MemoryTable;

/// Writes a memory table as a UTF-16 LE text file (byte-order mark FF FE): a
/// line of field names, then one line per row in display order; every line
/// ends with CR LF and the separator stands between values only. A value (or
/// caption) holding the separator, a double quote, CR or LF is enclosed in
/// double quotes with inner quotes doubled, so delimited-text readers keep it
/// in one cell; every other value is written as it is. In fixed-width mode
/// every value, caption included, is padded with spaces on the right to the
/// longest written text of its column and the separator is still written. The
/// file replaces an existing one only when complete: a cancel or failure leaves
/// the old file as it was and no new one.
///
/// With notes, a last column "notes" (another name when a column has that one) holds each
/// row's cell notes, "field: note", one after the other on lines of their own.
class TextExportWriter
{
  public:
    ExportOutcome write(const MemoryTable &table, const QString &fileName, QChar separator,
                        bool fixedWidth, const ExportProgress &progress = {},
                        const ExportNotes *notes = nullptr) const;
};

} // namespace rowcrate

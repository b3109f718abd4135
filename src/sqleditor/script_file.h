#pragma once

#include "core/text_codec.h"

#include <QByteArray>
#include <QString>

namespace rowcrate
{

/**
 * SQL script files as the SQL editor reads and writes them.
 *
 * Reading picks the encoding by byte-order mark (UTF-16 LE FF FE, UTF-16 BE FE FF, UTF-8
 * EF BB BF) and reads a file without one as Windows-1252. Its lines may end in CR LF, LF or CR;
 * the editor gets them joined by LF. Writing always produces UTF-16 LE: the mark FF FE, then the
 * lines joined by CR LF, whatever encoding the file had when it was read. A file is replaced only
 * once the new content is complete, so a failed write leaves the old file as it was.
 */
class ScriptFile
{
  public:
    struct Content {
        /// Lines joined by LF.
        QString text;
        /// What the byte-order mark selected.
        TextEncoding encoding = TextEncoding::Windows1252;
    };

    /// Reads `path`; false with the reason in `error` when it cannot be read.
    static bool read(const QString &path, Content &content, QString &error);
    /// Writes `text` to `path` (created or replaced); false with the reason in `error`.
    static bool write(const QString &path, const QString &text, QString &error);

    /// The bytes write() puts into the file.
    static QByteArray encode(const QString &text);
    /// `text` with every CR LF and every lone CR turned into LF.
    static QString withLfLineBreaks(QString text);
};

} // namespace rowcrate

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace rowcrate
{

/// How a text file's bytes were (or are to be) turned into characters.
enum class TextEncoding { Windows1252, Utf8, Utf16Le, Utf16Be };

/// Text read from a file together with the encoding its byte-order mark selected.
struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Windows1252;
};

/**
 * Conversions between QString and the byte forms the program reads and writes.
 *
 * The program's 8-bit code page is Windows-1252 on every platform. Decoding never fails: the
 * five bytes that code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1
 * control characters of the same value, so every byte string survives a decode/encode round
 * trip. Encoding writes '?' for each code point the code page cannot hold.
 */
class TextCodec
{
  public:
    static QString decodeWindows1252(QByteArrayView bytes);
    static QByteArray encodeWindows1252(QStringView text);
    /// True when encodeWindows1252() would not need to substitute anything.
    static bool fitsWindows1252(QStringView text);

    /// Picks the encoding by byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE), otherwise
    /// Windows-1252; the mark itself is not part of the text. For package entries, which the
    /// format stores in the 8-bit code page unless marked.
    static DecodedText decodeText(const QByteArray &bytes);
    /// A text file of the user's (HTML template, SQL script): a byte-order mark decides as in
    /// decodeText(); without one, bytes that are valid UTF-8 (the system's own encoding) are
    /// read as UTF-8 and any other bytes as Windows-1252.
    static DecodedText decodeTextFile(const QByteArray &bytes);
    /// Reads the whole file and decodes it as decodeTextFile() does. Returns false with a
    /// message in `error` when the file cannot be read; `result` is then left unchanged.
    static bool readTextFile(const QString &path, DecodedText &result, QString &error);

    /// UTF-16 little-endian bytes preceded by the mark FF FE.
    static QByteArray encodeUtf16LeWithBom(QStringView text);
};

} // namespace rowcrate

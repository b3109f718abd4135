/*
 * Converts between QString and the byte forms the program handles: its 8-bit code page, UTF-8 and
 * UTF-16. The code page maps byte to character through a 32-entry table for 0x80..0x9F and
 * identity elsewhere; encoding searches the same table backwards. decodeText() chooses an encoding
 * by byte-order mark alone, and decodeTextFile() adds a strict UTF-8 attempt before falling back
 * to the code page. readTextFile() reads a file and applies decodeTextFile().
 */
#include "core/text_codec.h"

#include <QFile>
#include <QStringDecoder>

#include <array>
#include <optional>

namespace rowcrate
{

namespace
{

// Characters of the bytes 0x80..0x9F; the undefined ones keep their own value.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t decodeByte(unsigned char byte)
{
    // Only this range differs from identity; every other byte is its own code point.
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControlRange[byte - 0x80];
    return byte;
}

std::optional<char> encodeCodePoint(char32_t codePoint)
{
    // Fast path for the identity ranges; only code points outside them search the table.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    // Linear search over 32 entries; table entries that hold their own byte value encode back to
    // that byte, so decode then encode restores the bytes.
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] == codePoint)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

bool startsWith(const QByteArray &bytes, std::initializer_list<unsigned char> mark)
{
    // Input shorter than the mark never matches, so empty or one-byte input falls through to the
    // code page.
    if (bytes.size() < static_cast<qsizetype>(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : mark) {
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    }
    return true;
}

QString decodeUnicode(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

} // namespace

QString TextCodec::decodeWindows1252(QByteArrayView bytes)
{
    // One character per byte, so the string is sized exactly and filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (char byte : bytes)
        *out++ = QChar(decodeByte(static_cast<unsigned char>(byte)));
    return text;
}

QByteArray TextCodec::encodeWindows1252(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Via UCS-4 a surrogate pair is one code point and yields a single '?', not two.
    for (char32_t codePoint : text.toUcs4())
        bytes.append(encodeCodePoint(codePoint).value_or('?'));
    return bytes;
}

bool TextCodec::fitsWindows1252(QStringView text)
{
    for (char32_t codePoint : text.toUcs4()) {
        if (!encodeCodePoint(codePoint))
            return false;
    }
    return true;
}

DecodedText TextCodec::decodeText(const QByteArray &bytes)
{
    // The UTF-8 mark is tested first; FF FE is tested before FE FF.
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return {decodeUnicode(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3)),
                TextEncoding::Utf8};
    if (startsWith(bytes, {0xFF, 0xFE}))
        return {decodeUnicode(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2)),
                TextEncoding::Utf16Le};
    if (startsWith(bytes, {0xFE, 0xFF}))
        return {decodeUnicode(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2)),
                TextEncoding::Utf16Be};
    return {decodeWindows1252(bytes), TextEncoding::Windows1252};
}

DecodedText TextCodec::decodeTextFile(const QByteArray &bytes)
{
    DecodedText marked = decodeText(bytes);
    // A byte-order mark always wins; only unmarked bytes get the UTF-8 attempt.
    if (marked.encoding != TextEncoding::Windows1252)
        return marked;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    // Any invalid UTF-8 sequence falls back to the code-page reading. Pure ASCII, and an empty
    // file, pass and are reported as Utf8.
    if (utf8.hasError())
        return marked;
    return {std::move(text), TextEncoding::Utf8};
}

bool TextCodec::readTextFile(const QString &path, DecodedText &result, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() can return partial data on a read error, so the device error is checked before
    // decoding; `result` stays untouched on either failure.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    result = decodeTextFile(bytes);
    return true;
}

QByteArray TextCodec::encodeUtf16LeWithBom(QStringView text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

} // namespace rowcrate

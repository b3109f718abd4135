/*
 * Tests TextCodec's conversions between bytes and text. Windows-1252 is checked byte by byte both
 * ways, and encoding is checked for characters outside the code page. decodeText picks the
 * encoding from a byte order mark alone and otherwise reads Windows-1252, while decodeTextFile,
 * for a user's files, also takes unmarked bytes as UTF-8 when they are valid. A UTF-16 file is
 * written and read back through readTextFile, along with its failure case.
 */
#include "core/text_codec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using rowcrate::DecodedText;
using rowcrate::TextCodec;
using rowcrate::TextEncoding;

namespace
{

// Builds bytes from unsigned values, so values above 0x7F and zero bytes go in without casts; a
// string literal would end at a zero.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray result;
    for (unsigned char v : values)
        result.append(static_cast<char>(v));
    return result;
}

} // namespace

TEST(TextCodec, EveryByteDecodesAndRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));

    const QString text = TextCodec::decodeWindows1252(all);
    // One character per byte, with no replacement character anywhere, so no byte is lost in
    // decoding.
    ASSERT_EQ(text.size(), 256);
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(TextCodec::fitsWindows1252(text));
    // Encoding the decoded text gives back the same 256 bytes.
    EXPECT_EQ(TextCodec::encodeWindows1252(text), all);

    // Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the code point of equal value, which is what
    // lets every byte round-trip; other sampled bytes in 0x80 to 0x9F map elsewhere, and the
    // sampled bytes from 0xA0 up map to themselves.
    const struct {
        int byte;
        char16_t expected;
    } samples[] = {{0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
                   {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D}, {0x9F, 0x0178},
                   {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
    for (const auto &s : samples)
        EXPECT_EQ(text[s.byte].unicode(), s.expected) << "byte " << s.byte;
}

TEST(TextCodec, EncodingSubstitutesQuestionMarkPerCodePoint)
{
    // In each case fits is false exactly where the encoding holds a '?' put in for a character.
    const struct {
        QString text;
        QByteArray expected;
        bool fits;
    } cases[] = {
        {QStringLiteral("plain"), "plain", true},
        {QString::fromUtf8("\xE2\x82\xAC \xC3\xA9"), bytes({0x80, ' ', 0xE9}), true},
        {QStringLiteral("a\u0100b"), "a?b", false},               // not in the code page
        {QString(QChar(0x0085)), "?", false},                     // byte 0x85 is '…', not U+0085
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), "x?y", false},  // one ? for a pair
        {QString(QChar(0xD800)) + QLatin1Char('z'), "?z", false}, // lone surrogate
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TextCodec::encodeWindows1252(c.text), c.expected) << c.text.toStdString();
        EXPECT_EQ(TextCodec::fitsWindows1252(c.text), c.fits) << c.text.toStdString();
    }
}

TEST(TextCodec, ByteOrderMarkSelectsEncoding)
{
    // The mark is dropped from the text; a mark with nothing after it gives empty text, and no
    // data at all counts as Windows-1252.
    const struct {
        QByteArray data;
        TextEncoding encoding;
        QString text;
    } cases[] = {
        {bytes({0xEF, 0xBB, 0xBF, 'A', 0xC3, 0xA9}), TextEncoding::Utf8,
         QString::fromUtf8("A\xC3\xA9")},
        {bytes({0xFF, 0xFE, 'A', 0, 0xE9, 0}), TextEncoding::Utf16Le,
         QString::fromUtf8("A\xC3\xA9")},
        {bytes({0xFE, 0xFF, 0, 'A', 0, 0xE9}), TextEncoding::Utf16Be,
         QString::fromUtf8("A\xC3\xA9")},
        {bytes({0xEF, 0xBB, 0xBF}), TextEncoding::Utf8, QString()},
        {bytes({'c', 'a', 'f', 0xE9}), TextEncoding::Windows1252, QString::fromUtf8("caf\xC3\xA9")},
        // In package entries UTF-8 without a mark is not sniffed: it reads as two 8-bit
        // characters (user files: decodeTextFile below).
        {bytes({0xC3, 0xA9}), TextEncoding::Windows1252, QString::fromUtf8("\xC3\x83\xC2\xA9")},
        {QByteArray(), TextEncoding::Windows1252, QString()},
        {bytes({0xFF}), TextEncoding::Windows1252, QString::fromUtf8("\xC3\xBF")},
    };
    for (const auto &c : cases) {
        const DecodedText decoded = TextCodec::decodeText(c.data);
        EXPECT_EQ(decoded.encoding, c.encoding) << c.data.toHex().toStdString();
        EXPECT_EQ(decoded.text, c.text) << c.data.toHex().toStdString();
    }
}

TEST(TextCodec, Utf16WithBomRoundTripsThroughFile)
{
    const QString text = QString::fromUtf8("SELECT '\xE2\x82\xAC' -- \xF0\x9F\x98\x80\r\n");
    const QByteArray encoded = TextCodec::encodeUtf16LeWithBom(text);
    // The mark comes first and each character takes two bytes, low byte first, as 'S' followed by
    // a zero shows.
    EXPECT_EQ(encoded.left(4), bytes({0xFF, 0xFE, 'S', 0}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.sql"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encoded);
    // Closing flushes the bytes so readTextFile sees the whole file.
    file.close();

    DecodedText decoded;
    QString error;
    ASSERT_TRUE(TextCodec::readTextFile(path, decoded, error)) << error.toStdString();
    EXPECT_EQ(decoded.encoding, TextEncoding::Utf16Le);
    EXPECT_EQ(decoded.text, text);

    EXPECT_FALSE(TextCodec::readTextFile(dir.filePath(QStringLiteral("missing")), decoded, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(decoded.text, text); // left unchanged on failure
}

// A user's text file without a mark is UTF-8 when its bytes are valid UTF-8, else Windows-1252;
// a mark still decides.
TEST(TextCodec, TextFilesWithoutAMarkAreUtf8WhenValidElseWindows1252)
{
    // Plain ASCII is valid UTF-8 and so reports Utf8, while a single invalid byte anywhere turns
    // the whole file to Windows-1252; a mark still wins over sniffing.
    const struct {
        QByteArray data;
        TextEncoding encoding;
        QString text;
    } cases[] = {
        {QByteArray("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), TextEncoding::Utf8,
         QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80")},
        {QByteArray("Caf\xE9 \x80"), TextEncoding::Windows1252,
         QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC")},
        // Valid UTF-8 up to one stray byte: the whole file is 8-bit text.
        {QByteArray("\xC3\xA9\xE9"), TextEncoding::Windows1252,
         QString::fromUtf8("\xC3\x83\xC2\xA9\xC3\xA9")},
        // A sequence cut short, an overlong form and an encoded surrogate are no UTF-8.
        {QByteArray("ab\xE2\x82"), TextEncoding::Windows1252,
         QString::fromUtf8("ab\xC3\xA2\xE2\x80\x9A")},
        {QByteArray("\xC0\xAF"), TextEncoding::Windows1252, QString::fromUtf8("\xC3\x80\xC2\xAF")},
        {QByteArray("\xED\xA0\x80"), TextEncoding::Windows1252,
         QString::fromUtf8("\xC3\xAD\xC2\xA0\xE2\x82\xAC")},
        {bytes({0xFF, 0xFE, 0xE9, 0}), TextEncoding::Utf16Le, QString::fromUtf8("\xC3\xA9")},
        {bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA9}), TextEncoding::Utf8, QString::fromUtf8("\xC3\xA9")},
        {QByteArray("plain"), TextEncoding::Utf8, QStringLiteral("plain")},
    };
    for (const auto &c : cases) {
        const DecodedText decoded = TextCodec::decodeTextFile(c.data);
        EXPECT_EQ(decoded.encoding, c.encoding) << c.data.toHex().toStdString();
        EXPECT_EQ(decoded.text, c.text) << c.data.toHex().toStdString();
    }
}

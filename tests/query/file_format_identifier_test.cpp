/*
 * Tests FileFormatIdentifier. identifyFileType maps the leading bytes of some content to a
 * FileType, and the other lookups turn a FileType or an image reader name into description,
 * extension and icon texts. Three parameterised suites share one fixture. One covers plain
 * signatures, one covers compound documents whose kind depends on a marker at a fixed offset and
 * on the total length, and one covers markup found near the start of single-byte or UTF-16
 * little-endian text. Case names become the test names through caseName and appear in failure
 * output through PrintTo.
 */
#include "query/file_format_identifier.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace rowcrate
{
namespace
{

using FileType = FileFormatIdentifier::FileType;
using ImageFormat = FileFormatIdentifier::ImageFormat;

// Passes an explicit length so embedded zero bytes are kept; the QByteArray(const char *)
// constructor stops at the first zero.
QByteArray raw(const char *bytes, qsizetype size)
{
    return QByteArray(bytes, size);
}

// `size` bytes of filler with `marker` written at `offset`.
QByteArray withMarker(qsizetype size, qsizetype offset, const QByteArray &marker,
                      const QByteArray &head = {})
{
    // Fills with 'a', then writes head over the start and marker from offset on; each replace
    // swaps equal lengths, so the size stays as given. For example, withMarker(521, 512,
    // kWorkbook, kOle) gives header 0..7, filler 8..511, marker 512..519 and one filler byte at
    // 520.
    QByteArray bytes(size, 'a');
    bytes.replace(0, head.size(), head);
    bytes.replace(offset, marker.size(), marker);
    return bytes;
}

QByteArray utf16le(const char *latin1)
{
    // Starts with the two-byte little-endian byte order mark and writes each character as its byte
    // followed by a zero, so every character takes two bytes, low byte first.
    QByteArray bytes("\xff\xfe");
    for (const char *c = latin1; *c; ++c) {
        bytes.append(*c);
        bytes.append('\0');
    }
    return bytes;
}

// kOle is the header the compound-document cases put at offset 0; the four markers are placed at
// offset 512 or later and are built with explicit lengths because some contain zero bytes.
const QByteArray kOle = raw("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
const QByteArray kWorkbook = raw("\x09\x08\x10\x00\x00\x06\x05\x00", 8);
const QByteArray kWord = raw("\xec\xa5\xc1\x00", 4);
const QByteArray kPowerPoint = raw("\x0f\x00\xe8\x03", 4);
const QByteArray kPowerPointAlt = raw("\x00\x6e\x1e\xf0", 4);

struct IdentifyCase {
    const char *name;
    QByteArray bytes;
    FileType expected;
};

// gtest prints a parameter through a PrintTo found next to its type; printing only the name keeps
// raw signature bytes out of failure messages.
void PrintTo(const IdentifyCase &c, std::ostream *os)
{
    *os << c.name;
}

// Serves as the name generator for every suite below, so case names must be unique within a suite
// and use only letters, digits and underscores, as gtest requires.
std::string caseName(const ::testing::TestParamInfo<IdentifyCase> &info)
{
    return info.param.name;
}

class IdentifyFileType : public ::testing::TestWithParam<IdentifyCase>
{
};

TEST_P(IdentifyFileType, RecognisesContent)
{
    EXPECT_EQ(FileFormatIdentifier::identifyFileType(GetParam().bytes), GetParam().expected);
}

// String literals convert to QByteArray and stop at the first zero byte, so cases with zeros
// inside, such as avi, wav and png, give their length explicitly. rarWrongTail differs from rar
// only in its last byte, and signatureBeatsMarkup shows that a leading signature wins over markup
// after it.
INSTANTIATE_TEST_SUITE_P(
    Signatures, IdentifyFileType,
    ::testing::Values(IdentifyCase{"avi", QByteArray("RIFF\x10\0\0\0AVI LIST", 16), FileType::Avi},
                      IdentifyCase{"wav", QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), FileType::Wav},
                      // Another RIFF kind falls through to the later tests.
                      IdentifyCase{"riffOther", "RIFF<html><body>", FileType::Html},
                      IdentifyCase{"png", raw("\x89PNG\r\n\x1a\n\0\0", 10), FileType::Png},
                      IdentifyCase{"oleShort", kOle, FileType::CompoundDocument},
                      IdentifyCase{"gif87", "GIF87a", FileType::Gif87a},
                      IdentifyCase{"gif89", "GIF89a", FileType::Gif89a},
                      IdentifyCase{"rtf", "{\\rtf1\\ansi", FileType::Rtf},
                      IdentifyCase{"rar", "Rar!\x1a\x07", FileType::RarArchive},
                      IdentifyCase{"rarWrongTail", raw("Rar!\x1a\x00", 6), FileType::Unknown},
                      IdentifyCase{"sevenZip", "7z\xbc\xaf\x27\x1c", FileType::SevenZipArchive},
                      IdentifyCase{"jpeg", "\xff\xd8\xff\xe0", FileType::Jpeg},
                      IdentifyCase{"pdf", "%PDF-1.7", FileType::Pdf},
                      IdentifyCase{"photoshop", "8BPS", FileType::Photoshop},
                      IdentifyCase{"chm", "ITSF", FileType::CompiledHelp},
                      IdentifyCase{"mp3", "ID3", FileType::Mp3},
                      IdentifyCase{"hlp", "\x3f\x5f\x03", FileType::WindowsHelp},
                      IdentifyCase{"bzip2", "BZh9", FileType::Bzip2Archive},
                      IdentifyCase{"gzip", "\x1f\x8b\x08", FileType::GzipArchive},
                      IdentifyCase{"bitmap", "BM", FileType::Bitmap},
                      IdentifyCase{"accessOle", "\x15\x1c", FileType::AccessOleField},
                      IdentifyCase{"signatureBeatsMarkup", "BM<html><body>", FileType::Bitmap},
                      IdentifyCase{"empty", QByteArray(), FileType::Unknown},
                      IdentifyCase{"oneByte", "<", FileType::Unknown},
                      IdentifyCase{"plainText", "hello world", FileType::Unknown}),
    caseName);

// Each pair differs by one byte of length. A marker at offset o counts only with more than o+8
// bytes for kWorkbook and more than o+4 for kWord and kPowerPoint. The workbook marker is also
// found at 1536 and 6144, and an unknown marker such as "zzzz" leaves plain CompoundDocument.
INSTANTIATE_TEST_SUITE_P(
    CompoundDocuments, IdentifyFileType,
    ::testing::Values(
        // The workbook marker at 512 counts only with more than 520 bytes.
        IdentifyCase{"workbook520", withMarker(520, 512, kWorkbook, kOle),
                     FileType::CompoundDocument},
        IdentifyCase{"workbook521", withMarker(521, 512, kWorkbook, kOle), FileType::ExcelWorkbook},
        IdentifyCase{"word516", withMarker(516, 512, kWord, kOle), FileType::CompoundDocument},
        IdentifyCase{"word517", withMarker(517, 512, kWord, kOle), FileType::WordDocument},
        IdentifyCase{"powerPoint516", withMarker(516, 512, kPowerPoint, kOle),
                     FileType::CompoundDocument},
        IdentifyCase{"powerPoint517", withMarker(517, 512, kPowerPoint, kOle),
                     FileType::PowerPointPresentation},
        IdentifyCase{"powerPointAlt", withMarker(600, 512, kPowerPointAlt, kOle),
                     FileType::PowerPointPresentation},
        IdentifyCase{"workbookAt1536Of1544", withMarker(1544, 1536, kWorkbook, kOle),
                     FileType::CompoundDocument},
        IdentifyCase{"workbookAt1536Of1545", withMarker(1545, 1536, kWorkbook, kOle),
                     FileType::ExcelWorkbook},
        IdentifyCase{"workbookAt6144Of6152", withMarker(6152, 6144, kWorkbook, kOle),
                     FileType::CompoundDocument},
        IdentifyCase{"workbookAt6144Of6153", withMarker(6153, 6144, kWorkbook, kOle),
                     FileType::ExcelWorkbook},
        IdentifyCase{"otherCompound", withMarker(7000, 512, "zzzz", kOle),
                     FileType::CompoundDocument},
        // Without the header the markers mean nothing.
        IdentifyCase{"markerWithoutHeader", withMarker(600, 512, kWorkbook), FileType::Unknown}),
    caseName);

// Places text in filler with no header, for the markup cases that probe how far into the content
// the scan reaches.
QByteArray textAt(qsizetype size, qsizetype offset, const QByteArray &text)
{
    return withMarker(size, offset, text);
}

// A declaration is recognised as "<?xml " followed by more text, but not as "<?xml?>", and the
// word xml after another tag does not count. In the UTF-16 case two bytes forming one wide
// character split "<ht" from "ml>", and dropping that character rejoins them into "<html>".
INSTANTIATE_TEST_SUITE_P(
    Markup, IdentifyFileType,
    ::testing::Values(
        IdentifyCase{"html", "<html><body>", FileType::Html},
        IdentifyCase{"xmlDeclaration", "<?xml version=\"1.0\"?><a/>", FileType::Xml},
        IdentifyCase{"xmlNameAfterSpace", "<root> xml", FileType::Unknown},
        IdentifyCase{"xmlWithoutSpace", "<?xml?><a/>", FileType::Unknown},
        IdentifyCase{"noAngleBracket", "html xml", FileType::Unknown},
        // The last two bytes are never read: "<html>" alone is too short.
        IdentifyCase{"htmlOnly", "<html>", FileType::Unknown},
        IdentifyCase{"htmlAndNewline", "<html>\r\n", FileType::Html},
        // Only the first 128 bytes count, and of those the first 126 are read.
        IdentifyCase{"htmlEndsAtByte126", textAt(200, 120, "<html>"), FileType::Html},
        IdentifyCase{"htmlEndsAtByte127", textAt(200, 121, "<html>"), FileType::Unknown},
        IdentifyCase{"bracketLastOf128", textAt(200, 127, "<html> <?xml "), FileType::Unknown},
        IdentifyCase{"bracketLastOfAll", textAt(20, 19, "<"), FileType::Unknown},
        IdentifyCase{"utf16Xml", utf16le("<?xml version=\"1.0\"?><a/>"), FileType::Xml},
        IdentifyCase{"utf16Html", utf16le("<html><body></body></html>"), FileType::Html},
        // Characters outside one byte are dropped, not turned into something else.
        IdentifyCase{"utf16SkipsWideChars",
                     utf16le("<ht") + raw("\x3c\x01", 2) + utf16le("ml><body>").mid(2),
                     FileType::Html}),
    caseName);

// Casts raw integers to FileType, so this table also fixes the numeric value of each type. Codes
// with an empty description fall back to bin and UNSUPPORTED_GIF, except code 1, which gets
// EMPTY_GIF; code 0 alone reads "Unknown type".
TEST(FileFormatIdentifier, FileTypeTexts)
{
    struct Row {
        int code;
        const char *description;
        const char *extension;
        const char *icon;
    };
    const Row rows[] = {
        {0, "Unknown type", "bin", "UNSUPPORTED_GIF"},
        {1, "", "bin", "EMPTY_GIF"},
        {5, "", "bin", "UNSUPPORTED_GIF"},
        {7, "", "bin", "UNSUPPORTED_GIF"},
        {8, "Adobe Acrobat file", "pdf", "FILE_PDF"},
        {10, "", "bin", "UNSUPPORTED_GIF"},
        {11, "Word file", "doc", "FILE_DOC"},
        {12, "Excel file", "xls", "FILE_XLS"},
        {13, "Powerpoint file", "ppt", "FILE_PPT"},
        {14, "Rar archive", "rar", "FILE_RAR"},
        {15, "", "bin", "UNSUPPORTED_GIF"},
        {16, "MP3 audio file", "mp3", "FILE_MP3"},
        {19, "", "bin", "UNSUPPORTED_GIF"},
        {20, "WAV audio file", "wav", "FILE_WAV"},
        {21, "7zip archive", "7z", "FILE_7Z"},
        {22, "Bzip2 archive", "bz2", "FILE_BZ2"},
        {23, "Gzip archive", "gz", "FILE_GZ"},
        {24, "HTML file", "html", "FILE_HTML"},
        {25, "XML file", "xml", "FILE_XML"},
        {30, "", "bin", "UNSUPPORTED_GIF"},
        {38, "Microsoft Access OLE field data", "ole", "FILE_ACCESS_OLE"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        const auto type = static_cast<FileType>(row.code);
        EXPECT_EQ(FileFormatIdentifier::fileTypeDescription(type).toStdString(), row.description);
        EXPECT_EQ(FileFormatIdentifier::fileTypeExtension(type).toStdString(), row.extension);
        EXPECT_EQ(FileFormatIdentifier::fileTypeIconName(type).toStdString(), row.icon);
    }
}

// The reader name for PNG is upper case here while the others are lower. A name with no entry,
// webp, gives Other with an empty description and bin, and Tiff also keeps bin as its extension.
TEST(FileFormatIdentifier, ImageFormatTextsByReaderName)
{
    struct Row {
        const char *readerName;
        ImageFormat format;
        const char *description;
        const char *extension;
    };
    const Row rows[] = {
        {"tiff", ImageFormat::Tiff, "Tagged Image File Format", "bin"},
        {"gif", ImageFormat::Gif, "Compuserve Graphics Interchange", "gif"},
        {"jpeg", ImageFormat::Jpeg, "JPEG", "jpg"},
        {"pcx", ImageFormat::Pcx, "Zsoft Paintbrush", "pcx"},
        {"bmp", ImageFormat::Bitmap, "Windows Bitmap", "bmp"},
        {"PNG", ImageFormat::Png, "Portable Network Graphics", "png"},
        {"wmf", ImageFormat::WindowsMetafile, "Windows Meta File", "wmf"},
        {"emf", ImageFormat::EnhancedMetafile, "Windows Enhanced Meta File", "emf"},
        {"tga", ImageFormat::Targa, "Truevision Targa", "tga"},
        {"jp2", ImageFormat::Jpeg2000, "JPEG 2000", "jp2"},
        {"psd", ImageFormat::Photoshop, "Photoshop", "psd"},
        {"webp", ImageFormat::Other, "", "bin"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.readerName);
        const ImageFormat format = FileFormatIdentifier::imageFormatFromName(row.readerName);
        EXPECT_EQ(format, row.format);
        EXPECT_EQ(FileFormatIdentifier::imageFormatDescription(format).toStdString(),
                  row.description);
        EXPECT_EQ(FileFormatIdentifier::imageFormatExtension(format).toStdString(), row.extension);
    }
}

} // namespace
} // namespace rowcrate

/*
 * Sniffs binary cell content and names file types and picture formats. identifyFileType() tests
 * fixed signatures at the start of the bytes in a set order. Compound documents go to
 * identifyCompoundDocument(), which looks for application markers after the header, and anything
 * unmatched falls back to identifyText() for HTML or XML markup. The name lookups read two static
 * tables and an alias list.
 */
#include "query/file_format_identifier.h"

#include <QByteArray>

#include <algorithm>

namespace rowcrate
{

namespace
{

using FileType = FileFormatIdentifier::FileType;
using ImageFormat = FileFormatIdentifier::ImageFormat;

bool hasAt(QByteArrayView bytes, qsizetype offset, QByteArrayView signature)
{
    // The length check comes first, so sliced() is only called on a range inside the view, and
    // short input simply does not match.
    return bytes.size() >= offset + signature.size() &&
           bytes.sliced(offset, signature.size()) == signature;
}

// BIFF8 workbook-globals BOF record (MS-XLS) as it appears at the start of a sector.
constexpr char kWorkbookBof[] = "\x09\x08\x10\x00\x00\x06\x05\x00";
// The explicit length keeps the zero bytes as part of the marker.
constexpr QByteArrayView kWorkbookMarker(kWorkbookBof, 8);

// Only the leading bytes are looked at for markup, as a cheap sniff.
constexpr qsizetype kTextSniffLength = 128;

// One row per described type: its text, file extension and icon name.
struct FileTypeInfo {
    FileType type;
    const char *description;
    const char *extension;
    const char *icon;
};

// Row order does not matter, since lookup is by type; Unknown and Empty have rows of their own.
constexpr FileTypeInfo kFileTypes[] = {
    {FileType::Unknown, "Unknown type", "bin", "UNSUPPORTED_GIF"},
    {FileType::Empty, "", "bin", "EMPTY_GIF"},
    {FileType::Pdf, "Adobe Acrobat file", "pdf", "FILE_PDF"},
    {FileType::WordDocument, "Word file", "doc", "FILE_DOC"},
    {FileType::ExcelWorkbook, "Excel file", "xls", "FILE_XLS"},
    {FileType::PowerPointPresentation, "Powerpoint file", "ppt", "FILE_PPT"},
    {FileType::RarArchive, "Rar archive", "rar", "FILE_RAR"},
    {FileType::Mp3, "MP3 audio file", "mp3", "FILE_MP3"},
    {FileType::Wav, "WAV audio file", "wav", "FILE_WAV"},
    {FileType::SevenZipArchive, "7zip archive", "7z", "FILE_7Z"},
    {FileType::Bzip2Archive, "Bzip2 archive", "bz2", "FILE_BZ2"},
    {FileType::GzipArchive, "Gzip archive", "gz", "FILE_GZ"},
    {FileType::Html, "HTML file", "html", "FILE_HTML"},
    {FileType::Xml, "XML file", "xml", "FILE_XML"},
    {FileType::AccessOleField, "Microsoft Access OLE field data", "ole", "FILE_ACCESS_OLE"},
};

// Recognised types without an entry above (pictures, help files, ...) have no description of
// their own and are handed out as plain binary data.
const FileTypeInfo *findFileType(FileType type)
{
    // Linear search: types without a row give nullptr, which the public lookups turn into an empty
    // description, "bin" and "UNSUPPORTED_GIF".
    const auto *end = std::end(kFileTypes);
    const auto *it = std::find_if(std::begin(kFileTypes), end,
                                  [type](const FileTypeInfo &info) { return info.type == type; });
    return it == end ? nullptr : it;
}

struct ImageFormatInfo {
    ImageFormat format;
    const char *description;
    const char *extension;
};

// TIFF pictures are handed out as plain binary data.
constexpr ImageFormatInfo kImageFormats[] = {
    {ImageFormat::Tiff, "Tagged Image File Format", "bin"},
    {ImageFormat::Gif, "Compuserve Graphics Interchange", "gif"},
    {ImageFormat::Jpeg, "JPEG", "jpg"},
    {ImageFormat::Pcx, "Zsoft Paintbrush", "pcx"},
    {ImageFormat::Bitmap, "Windows Bitmap", "bmp"},
    {ImageFormat::Png, "Portable Network Graphics", "png"},
    {ImageFormat::WindowsMetafile, "Windows Meta File", "wmf"},
    {ImageFormat::EnhancedMetafile, "Windows Enhanced Meta File", "emf"},
    {ImageFormat::Targa, "Truevision Targa", "tga"},
    {ImageFormat::Jpeg2000, "JPEG 2000", "jp2"},
    {ImageFormat::Photoshop, "Photoshop", "psd"},
    {ImageFormat::Other, "", "bin"},
};

const ImageFormatInfo &findImageFormat(ImageFormat format)
{
    for (const auto &info : kImageFormats) {
        if (info.format == format)
            return info;
    }
    // Unlisted formats get the last row, so Other must stay last in kImageFormats.
    return kImageFormats[std::size(kImageFormats) - 1];
}

} // namespace

FileType FileFormatIdentifier::identifyFileType(QByteArrayView bytes)
{
    // Both tags sit at offsets 8 and 12, hence the 16 bytes; a RIFF file with neither pair of tags
    // falls through to the checks below.
    if (bytes.size() >= 16 && hasAt(bytes, 0, "RIFF")) {
        if (hasAt(bytes, 8, "AVI ") && hasAt(bytes, 12, "LIST"))
            return FileType::Avi;
        if (hasAt(bytes, 8, "WAVE") && hasAt(bytes, 12, "fmt "))
            return FileType::Wav;
    }

    // Signatures are tested in this order and the first match wins; each comparison is
    // bounds-checked by hasAt(), so nothing past the view is read.
    if (hasAt(bytes, 0, "\x89PNG\r\n\x1a\n"))
        return FileType::Png;
    if (hasAt(bytes, 0, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"))
        return identifyCompoundDocument(bytes);

    if (hasAt(bytes, 0, "GIF87a"))
        return FileType::Gif87a;
    if (hasAt(bytes, 0, "GIF89a"))
        return FileType::Gif89a;
    if (hasAt(bytes, 0, "{\\rtf1"))
        return FileType::Rtf;
    if (hasAt(bytes, 0, "Rar!\x1a\x07"))
        return FileType::RarArchive;
    if (hasAt(bytes, 0, "7z\xbc\xaf\x27\x1c"))
        return FileType::SevenZipArchive;

    if (hasAt(bytes, 0, "\xff\xd8\xff\xe0"))
        return FileType::Jpeg;
    if (hasAt(bytes, 0, "%PDF"))
        return FileType::Pdf;
    if (hasAt(bytes, 0, "8BPS"))
        return FileType::Photoshop;
    if (hasAt(bytes, 0, "ITSF"))
        return FileType::CompiledHelp;

    if (hasAt(bytes, 0, "ID3"))
        return FileType::Mp3;
    if (hasAt(bytes, 0, "\x3f\x5f\x03"))
        return FileType::WindowsHelp;
    if (hasAt(bytes, 0, "BZh"))
        return FileType::Bzip2Archive;
    if (hasAt(bytes, 0, "\x1f\x8b\x08"))
        return FileType::GzipArchive;

    if (hasAt(bytes, 0, "BM"))
        return FileType::Bitmap;
    if (hasAt(bytes, 0, "\x15\x1c"))
        return FileType::AccessOleField;

    // Nothing matched: the leading bytes may still be markup.
    return identifyText(bytes);
}

// The application shows in the stream data at the start of a few sectors after the MS-CFB
// header. The length guards are strict (">"): a marker ending exactly at the end is ignored.
FileType FileFormatIdentifier::identifyCompoundDocument(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    // Example: the marker at 512 ends at 520, so a 520-byte view is not an Excel workbook; it goes
    // on to the four-byte checks and then returns CompoundDocument.
    if (size > 520 && hasAt(bytes, 512, kWorkbookMarker))
        return FileType::ExcelWorkbook;
    if (size > 516) {
        if (hasAt(bytes, 512, QByteArrayView("\xec\xa5\xc1\x00", 4)))
            return FileType::WordDocument;
        if (hasAt(bytes, 512, QByteArrayView("\x0f\x00\xe8\x03", 4)) ||
            hasAt(bytes, 512, QByteArrayView("\x00\x6e\x1e\xf0", 4)))
            return FileType::PowerPointPresentation;
    }
    // The same marker is also accepted at two later offsets; when no check matches, the result
    // stays CompoundDocument.
    if (size > 1544 && hasAt(bytes, 1536, kWorkbookMarker))
        return FileType::ExcelWorkbook;
    if (size > 6152 && hasAt(bytes, 6144, kWorkbookMarker))
        return FileType::ExcelWorkbook;
    return FileType::CompoundDocument;
}

FileType FileFormatIdentifier::identifyText(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(std::min(bytes.size(), kTextSniffLength));
    // Fewer than two bytes cannot hold a "<" and the byte after it.
    if (head.size() < 2)
        return FileType::Unknown;
    // A "<" in the last position has no following byte to tell the encoding by.
    const qsizetype firstTag = head.first(head.size() - 1).indexOf('<');
    if (firstTag < 0)
        return FileType::Unknown;

    // The last two bytes of the head are left out; for example, a 128-byte head keeps 126.
    const qsizetype readable = head.size() - 2;
    QByteArray text;
    // A zero right after the first "<" marks 16-bit little-endian text: "<\0h\0" keeps "<h", and
    // any unit with a non-zero high byte is dropped.
    if (head.at(firstTag + 1) == '\0') {
        // 16-bit little-endian: keep the characters that fit in one byte.
        for (qsizetype i = 0; i + 1 < readable; i += 2) {
            if (head.at(i + 1) == '\0')
                text.append(head.at(i));
        }
    } else {
        text = head.first(readable).toByteArray();
    }
    // Upper-casing makes the tag and name tests ignore letter case.
    text = text.toUpper();

    if (text.contains("<HTML>"))
        return FileType::Html;
    const qsizetype space = text.indexOf(' ');
    // Only the text before the first space is searched, so "<?xml version" yields "<?XML" and Xml;
    // text with no space is never Xml.
    if (space >= 0 && text.first(space).contains("XML"))
        return FileType::Xml;
    return FileType::Unknown;
}

QString FileFormatIdentifier::fileTypeDescription(FileType type)
{
    const FileTypeInfo *info = findFileType(type);
    return info ? QString::fromLatin1(info->description) : QString();
}

QString FileFormatIdentifier::fileTypeExtension(FileType type)
{
    const FileTypeInfo *info = findFileType(type);
    return QString::fromLatin1(info ? info->extension : "bin");
}

QString FileFormatIdentifier::fileTypeIconName(FileType type)
{
    const FileTypeInfo *info = findFileType(type);
    return QString::fromLatin1(info ? info->icon : "UNSUPPORTED_GIF");
}

QString FileFormatIdentifier::imageFormatDescription(ImageFormat format)
{
    return QString::fromLatin1(findImageFormat(format).description);
}

QString FileFormatIdentifier::imageFormatExtension(ImageFormat format)
{
    return QString::fromLatin1(findImageFormat(format).extension);
}

FileFormatIdentifier::ImageFormat
FileFormatIdentifier::imageFormatFromName(QByteArrayView readerFormat)
{
    struct Alias {
        const char *name;
        ImageFormat format;
    };
    static constexpr Alias kAliases[] = {
        {"tif", ImageFormat::Tiff},
        {"tiff", ImageFormat::Tiff},
        {"gif", ImageFormat::Gif},
        {"jpg", ImageFormat::Jpeg},
        {"jpeg", ImageFormat::Jpeg},
        {"pcx", ImageFormat::Pcx},
        {"bmp", ImageFormat::Bitmap},
        {"dib", ImageFormat::Bitmap},
        {"png", ImageFormat::Png},
        {"wmf", ImageFormat::WindowsMetafile},
        {"emf", ImageFormat::EnhancedMetafile},
        {"tga", ImageFormat::Targa},
        {"jp2", ImageFormat::Jpeg2000},
        {"psd", ImageFormat::Photoshop},
    };
    // Lower-casing the name first makes "PNG" and "png" both map to Png; names not in the list
    // give Other.
    const QByteArray name = readerFormat.toByteArray().toLower();
    for (const Alias &alias : kAliases) {
        if (name == alias.name)
            return alias.format;
    }
    return ImageFormat::Other;
}

} // namespace rowcrate

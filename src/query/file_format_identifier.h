#pragma once

#include <QByteArrayView>
#include <QString>

namespace rowcrate
{

/// Recognises what a binary cell holds from its first bytes and names the file types and picture
/// formats the binary viewer shows.
///
/// Stateless: every member is a pure function. identifyFileType() never reads past the given
/// view and produces only the FileType values declared below (never Empty: that one is for the
/// caller to set when a cell holds no bytes). Descriptions and extensions of values outside the
/// enumerators give an empty description and "bin".
class FileFormatIdentifier
{
  public:
    enum class FileType : int {
        Unknown = 0,
        Empty = 1,
        Gif87a = 2,
        Gif89a = 3,
        Jpeg = 4,
        Png = 5,
        Bitmap = 6,
        Pdf = 8,
        Rtf = 9,
        CompoundDocument = 10,
        WordDocument = 11,
        ExcelWorkbook = 12,
        PowerPointPresentation = 13,
        RarArchive = 14,
        Photoshop = 15,
        Mp3 = 16,
        CompiledHelp = 17,
        WindowsHelp = 18,
        Avi = 19,
        Wav = 20,
        SevenZipArchive = 21,
        Bzip2Archive = 22,
        GzipArchive = 23,
        Html = 24,
        Xml = 25,
        AccessOleField = 38,
    };

    /// Picture formats the viewer names; anything else the image reader loads is Other.
    enum class ImageFormat {
        Tiff,
        Gif,
        Jpeg,
        Pcx,
        Bitmap,
        Png,
        WindowsMetafile,
        EnhancedMetafile,
        Targa,
        Jpeg2000,
        Photoshop,
        Other,
    };

    static FileType identifyFileType(QByteArrayView bytes);

    static QString fileTypeDescription(FileType type);
    static QString fileTypeExtension(FileType type);
    /// Name of the icon drawn for the type ("FILE_PDF", "UNSUPPORTED_GIF", ...).
    static QString fileTypeIconName(FileType type);

    static QString imageFormatDescription(ImageFormat format);
    static QString imageFormatExtension(ImageFormat format);
    /// Maps an image reader's format name ("png", "jpeg", "tiff", ...; case-insensitive).
    static ImageFormat imageFormatFromName(QByteArrayView readerFormat);

  private:
    static FileType identifyCompoundDocument(QByteArrayView bytes);
    static FileType identifyText(QByteArrayView bytes);
};

} // namespace rowcrate

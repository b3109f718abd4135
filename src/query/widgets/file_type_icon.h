#pragma once

#include <QImage>
#include <QString>

namespace rowcrate
{

/// Draws the small picture shown for content that is not a picture: a sheet of paper with a
/// coloured band naming the type, a question mark for unrecognised data and an empty dashed
/// sheet for empty content. Icon names are those of FileFormatIdentifier::fileTypeIconName();
/// an unknown name draws the unrecognised-data icon. The result is a square ARGB image of
/// `size` pixels (at least 16).
class FileTypeIcon
{
  public:
    static constexpr int kDefaultSize = 64;

    static QImage render(const QString &iconName, int size = kDefaultSize);
};

} // namespace rowcrate

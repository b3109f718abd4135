#pragma once

#include <QIcon>
#include <QPixmap>

namespace rowcrate
{

/**
 * The program's pictures, drawn at run time in a 32-unit square so they stay sharp at every
 * size. Each call draws afresh; callers keep the icons they need.
 */
class AppIcons
{
  public:
    enum class Picture {
        QueryWindow,   ///< tab picture 0: a query window
        PackageWindow, ///< tab picture 1: a query window holding a package
        LoadScript,
        SaveScript,
        LoadPackage,
        RunQuery,
        SearchReplace,
        CreatePackage,
        ExportToDatabase,
        Error,
        About,
        CopyToClipboard,
    };

    static QPixmap pixmap(Picture picture, int size, qreal devicePixelRatio = 1.0);
    /// The picture at 16, 20, 24 and 32 pixels.
    static QIcon icon(Picture picture);
};

} // namespace rowcrate

#pragma once

#include "query/chart_data.h"

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

namespace rowcrate
{

/// Saves and renders charts away from the screen: as PNG or SVG files (chosen by the file's
/// extension, PNG for any other) through a PendingFile, or as an image for the clipboard.
class ChartFileWriter
{
  public:
    static constexpr QSize kDefaultSize{800, 500};

    static QImage image(const ChartData &chart, QSize size = kDefaultSize, const QFont &font = {});
    /// False with the reason; the file is replaced only once it is complete.
    static bool save(const ChartData &chart, const QString &path, QString *error,
                     QSize size = kDefaultSize, const QFont &font = {});
};

} // namespace rowcrate

/*
 * Renders ChartData with ChartRenderer, either into an image in memory or into a file. save()
 * writes through a PendingFile and commits only after drawing has succeeded, so an early return
 * leaves the target file as it was. SVG is drawn straight into the pending device; any other
 * extension goes through image() and is written as PNG.
 */
#include "query/chart_file_writer.h"

#include "core/pending_file.h"
#include "query/chart_renderer.h"

#include <QPainter>
#include <QSvgGenerator>

namespace rowcrate
{

QImage ChartFileWriter::image(const ChartData &chart, QSize size, const QFont &font)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The format has an alpha channel, so the white fill gives the chart an opaque background.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    ChartRenderer::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), chart);
    return image;
}

bool ChartFileWriter::save(const ChartData &chart, const QString &path, QString *error, QSize size,
                           const QFont &font)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    PendingFile file(path);
    if (!file.open())
        return fail(file.errorString());
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(file.device());
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(chart.title);
        svg.setDescription(QStringLiteral("Made by Rowcrate"));
        QPainter painter;
        if (!painter.begin(&svg))
            return fail(QStringLiteral("Cannot draw the chart into \"%1\".").arg(path));
        painter.setFont(font);
        ChartRenderer::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), chart);
        // Ending the painter lets the generator finish the SVG before the file is committed.
        painter.end();
    } else if (!image(chart, size, font).save(file.device(), "PNG")) {
        return fail(
            QStringLiteral("Cannot write \"%1\": %2").arg(path, file.device()->errorString()));
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace rowcrate

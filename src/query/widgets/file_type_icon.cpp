/*
 * Paints a file-type icon into a transparent square image: a sheet outline with a folded top-right
 * corner, sized from the image, then either a dashed empty sheet, a solid sheet with a coloured,
 * labelled band and ruled lines taken from the badge table, or a solid sheet with a question mark.
 * Badge lookup is by exact icon name, and any name not in the table gets the question mark. Label
 * and mark text is shrunk in whole pixels until it fits its box.
 */
#include "query/widgets/file_type_icon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace rowcrate
{

namespace
{

// One table row: the exact icon name it answers to, the text written in the band and the band's
// ARGB colour.
struct Badge {
    const char *iconName;
    const char *label;
    QRgb colour;
};

// Each name appears once, so the first match found by findBadge is the only one.
constexpr Badge kBadges[] = {
    {"FILE_PDF", "PDF", 0xffc62828},        {"FILE_DOC", "DOC", 0xff1e5fb4},
    {"FILE_XLS", "XLS", 0xff1d7a3e},        {"FILE_PPT", "PPT", 0xffd2501e},
    {"FILE_RAR", "RAR", 0xff6a3d9a},        {"FILE_MP3", "MP3", 0xff00838f},
    {"FILE_WAV", "WAV", 0xff00695c},        {"FILE_7Z", "7Z", 0xff37474f},
    {"FILE_BZ2", "BZ2", 0xff5d4037},        {"FILE_GZ", "GZ", 0xff8d6e63},
    {"FILE_HTML", "HTML", 0xffe65100},      {"FILE_XML", "XML", 0xff558b2f},
    {"FILE_ACCESS_OLE", "OLE", 0xff8e244d},
};

// A linear, case-sensitive comparison; null means the caller draws the question mark instead.
const Badge *findBadge(const QString &iconName)
{
    for (const Badge &badge : kBadges) {
        if (iconName == QLatin1String(badge.iconName))
            return &badge;
    }
    return nullptr;
}

// The sheet occupies the middle of the square with a folded top-right corner.
struct Sheet {
    QRectF rect;
    qreal fold;

    // A five-sided outline: the top edge stops fold short of the right, and a diagonal cuts the
    // corner off.
    QPainterPath outline() const
    {
        QPainterPath path;
        path.moveTo(rect.topLeft());
        path.lineTo(rect.right() - fold, rect.top());
        path.lineTo(rect.right(), rect.top() + fold);
        path.lineTo(rect.bottomRight());
        path.lineTo(rect.bottomLeft());
        path.closeSubpath();
        return path;
    }

    // The triangle behind that diagonal, filled grey to look like the turned-down flap.
    QPainterPath corner() const
    {
        QPainterPath path;
        path.moveTo(rect.right() - fold, rect.top());
        path.lineTo(rect.right() - fold, rect.top() + fold);
        path.lineTo(rect.right(), rect.top() + fold);
        path.closeSubpath();
        return path;
    }
};

// Example for size 64: margin 8.96, so the sheet is 46.08 by 56.32 at (8.96, 3.84) and the fold is
// about 12.9.
Sheet sheetFor(int size)
{
    const qreal margin = size * 0.14;
    const QRectF rect(margin, size * 0.06, size - 2 * margin, size * 0.88);
    return {rect, rect.width() * 0.28};
}

void fitText(QPainter &painter, const QString &text, const QRectF &box)
{
    QFont font = painter.font();
    font.setBold(true);
    // Starts at three quarters of the box height, at least 6 px; a 20 px box starts at 15 px.
    font.setPixelSize(std::max(6, static_cast<int>(box.height() * 0.75)));
    // Shrinks one pixel at a time until the text fits; at 6 px it stops even if the text still
    // overflows.
    while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(text) > box.width())
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
}

void drawSheet(QPainter &painter, const Sheet &sheet, Qt::PenStyle style)
{
    // The line width scales with the sheet, never below 1 px, and the miter join keeps the fold's
    // corners sharp.
    QPen pen(QColor(0x70, 0x70, 0x70), std::max(1.0, sheet.rect.width() / 40.0), style);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::white);
    painter.drawPath(sheet.outline());
    painter.setBrush(QColor(0xdd, 0xdd, 0xdd));
    painter.drawPath(sheet.corner());
}

void drawBadge(QPainter &painter, const Sheet &sheet, const Badge &badge)
{
    // The band overhangs the sheet by 8% of its width on each side (1 + 2 × 0.08 = 1.16) and spans
    // 55% to 81% of its height.
    const QRectF band(sheet.rect.left() - sheet.rect.width() * 0.08,
                      sheet.rect.top() + sheet.rect.height() * 0.55, sheet.rect.width() * 1.16,
                      sheet.rect.height() * 0.26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(badge.colour));
    painter.drawRoundedRect(band, band.height() * 0.15, band.height() * 0.15);
    painter.setPen(Qt::white);
    fitText(painter, QString::fromLatin1(badge.label), band.adjusted(2, 1, -2, -1));

    // A few ruled lines above the band suggest a document's text.
    painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), std::max(1.0, sheet.rect.height() / 40.0)));
    const qreal left = sheet.rect.left() + sheet.rect.width() * 0.15;
    // The first ruled line ends short of the fold so it does not run into the flap; the other two
    // end 15% in from the right edge.
    const qreal right = sheet.rect.right() - sheet.fold - sheet.rect.width() * 0.05;
    for (int line = 0; line < 3; ++line) {
        // The lines sit at 18%, 29% and 40% of the sheet height, all above the band at 55%.
        const qreal y = sheet.rect.top() + sheet.rect.height() * (0.18 + 0.11 * line);
        painter.drawLine(
            QPointF(left, y),
            QPointF(line == 0 ? right : sheet.rect.right() - sheet.rect.width() * 0.15, y));
    }
}

void drawQuestionMark(QPainter &painter, const Sheet &sheet)
{
    painter.setPen(QColor(0x90, 0x90, 0x90));
    // The box starts below the fold, so the mark stays clear of the flap.
    const QRectF box = sheet.rect.adjusted(sheet.rect.width() * 0.1, sheet.fold,
                                           -sheet.rect.width() * 0.1, -sheet.rect.height() * 0.1);
    fitText(painter, QStringLiteral("?"), box);
}

} // namespace

QImage FileTypeIcon::render(const QString &iconName, int size)
{
    // Any smaller size, including zero or negative, becomes 16.
    size = std::max(size, 16);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared to transparent before anything is
    // drawn.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Sheet sheet = sheetFor(size);
    // The empty-content name is checked before the badge table and gets a dashed sheet with no
    // band or mark.
    if (iconName == QLatin1String("EMPTY_GIF")) {
        drawSheet(painter, sheet, Qt::DashLine);
    } else {
        drawSheet(painter, sheet, Qt::SolidLine);
        if (const Badge *badge = findBadge(iconName))
            drawBadge(painter, sheet, *badge);
        else
            drawQuestionMark(painter, sheet);
    }
    // The painter is ended before the image is returned, so all painting on it is finished.
    painter.end();
    return image;
}

} // namespace rowcrate

/*
 * Paints the program's pictures with QPainter in a 32-by-32 unit square. Small helpers each draw
 * one recurring shape, and draw() combines them per Picture; within a case, call order is paint
 * order, so later shapes cover earlier ones. pixmap() sets up a transparent, antialiased canvas
 * scaled so the 32 units fill the requested size, and icon() gathers several sizes. Nothing is
 * cached, so every call paints again.
 */
#include "widgetkit/app_icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace rowcrate
{

namespace
{

using Picture = AppIcons::Picture;

// Outline colour of every page drawn by drawPage.
const QColor kOutline(60, 60, 70);

// Draws a page with its top-right corner folded over by 6 units, then text lines in the given
// colour every 4 units, from 4 below the fold to 3 above the bottom, inset 4 at each side;
// QueryWindow's page (6, 3, 20, 26) gets lines at y 13, 17, 21 and 25, from x 10 to 22.
void drawPage(QPainter &p, const QRectF &page, const QColor &lines)
{
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(Qt::white);
    QPainterPath path;
    const qreal fold = 6;
    path.moveTo(page.topLeft());
    path.lineTo(page.right() - fold, page.top());
    path.lineTo(page.right(), page.top() + fold);
    path.lineTo(page.bottomRight());
    path.lineTo(page.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
    // These two strokes are the crease, the inner edges of the cut corner.
    p.drawLine(QPointF(page.right() - fold, page.top()),
               QPointF(page.right() - fold, page.top() + fold));
    p.drawLine(QPointF(page.right() - fold, page.top() + fold),
               QPointF(page.right(), page.top() + fold));
    p.setPen(QPen(lines, 2, Qt::SolidLine, Qt::FlatCap));
    for (qreal y = page.top() + fold + 4; y < page.bottom() - 3; y += 4)
        p.drawLine(QPointF(page.left() + 4, y), QPointF(page.right() - 4, y));
}

// Draws a box shaded top to bottom, with two lines at a third and two thirds of its height and a
// diagonal brace inset 2 units; a 14-unit-high box gets lines about 4.67 units apart.
void drawCrate(QPainter &p, const QRectF &box)
{
    QLinearGradient wood(box.topLeft(), box.bottomLeft());
    wood.setColorAt(0, QColor(222, 168, 96));
    wood.setColorAt(1, QColor(176, 116, 52));
    p.setPen(QPen(QColor(110, 66, 24), 1.4));
    p.setBrush(wood);
    p.drawRoundedRect(box, 2, 2);
    p.setPen(QPen(QColor(120, 74, 30), 1.2));
    const qreal slat = box.height() / 3;
    for (int i = 1; i < 3; ++i)
        p.drawLine(QPointF(box.left(), box.top() + i * slat),
                   QPointF(box.right(), box.top() + i * slat));
    p.setPen(QPen(QColor(110, 66, 24), 1.8));
    p.drawLine(box.topLeft() + QPointF(2, 2), box.bottomRight() - QPointF(2, 2));
}

void drawBadge(QPainter &p, const QPointF &centre, qreal radius, const QColor &colour)
{
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
}

// Draws a white cross with arms reaching arm units each side of centre; CreatePackage lays it on
// the green badge as a plus sign.
void drawPlus(QPainter &p, const QPointF &centre, qreal arm)
{
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

// Draws the folder's back and tab at fixed coordinates; callers paint the contents next and
// drawFolderFront last, so the contents sit inside the folder.
void drawFolder(QPainter &p)
{
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(240, 200, 90));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(14, 11);
    back.lineTo(28, 11);
    back.lineTo(28, 27);
    back.lineTo(3, 27);
    back.closeSubpath();
    p.drawPath(back);
}

void drawFolderFront(QPainter &p)
{
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    QLinearGradient front(0, 15, 0, 28);
    front.setColorAt(0, QColor(255, 222, 120));
    front.setColorAt(1, QColor(236, 186, 64));
    p.setBrush(front);
    QPainterPath path;
    path.moveTo(7, 16);
    path.lineTo(31, 16);
    path.lineTo(27, 28);
    path.lineTo(3, 28);
    path.closeSubpath();
    p.drawPath(path);
}

// Draws a cylinder: the outline follows the left side, the lower half of a 6-unit-high ellipse at
// the bottom, the right side and an arc of the top ellipse, then the whole top ellipse is painted
// over it in a lighter colour.
void drawDatabase(QPainter &p, const QRectF &body)
{
    QLinearGradient metal(body.topLeft(), body.topRight());
    metal.setColorAt(0, QColor(90, 130, 190));
    metal.setColorAt(0.5, QColor(150, 185, 230));
    metal.setColorAt(1, QColor(70, 110, 170));
    const qreal capHeight = 6;
    p.setPen(QPen(QColor(40, 70, 120), 1.2));
    p.setBrush(metal);
    QPainterPath path;
    path.moveTo(body.left(), body.top() + capHeight / 2);
    path.lineTo(body.left(), body.bottom() - capHeight / 2);
    path.arcTo(QRectF(body.left(), body.bottom() - capHeight, body.width(), capHeight), 180, 180);
    path.lineTo(body.right(), body.top() + capHeight / 2);
    path.arcTo(QRectF(body.left(), body.top(), body.width(), capHeight), 0, -180);
    p.drawPath(path);
    p.setBrush(QColor(175, 205, 240));
    p.drawEllipse(QRectF(body.left(), body.top(), body.width(), capHeight));
    p.setBrush(Qt::NoBrush);
    for (qreal y : {body.top() + body.height() / 3, body.top() + 2 * body.height() / 3})
        p.drawArc(QRectF(body.left(), y - capHeight / 2, body.width(), capHeight), 180 * 16,
                  180 * 16);
}

// Draws a block arrow with a 5-unit-thick shaft and a head over its last 6 units, 6 wide each
// side; ExportToDatabase's arrow from x 1 with length 14 ends at x 15, over the cylinder starting
// at x 11, and is painted after it so it lies on top.
void drawArrowRight(QPainter &p, const QPointF &from, qreal length, const QColor &colour)
{
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(colour);
    QPainterPath arrow;
    arrow.moveTo(from + QPointF(0, -2.5));
    arrow.lineTo(from + QPointF(length - 6, -2.5));
    arrow.lineTo(from + QPointF(length - 6, -6));
    arrow.lineTo(from + QPointF(length, 0));
    arrow.lineTo(from + QPointF(length - 6, 6));
    arrow.lineTo(from + QPointF(length - 6, 2.5));
    arrow.lineTo(from + QPointF(0, 2.5));
    arrow.closeSubpath();
    p.drawPath(arrow);
}

// The gradient's centre (12, 10) sits up and left of the circle's centre (16, 16), so the light
// colour shows there and darkens toward the lower right.
void drawRoundSign(QPainter &p, const QColor &light, const QColor &dark)
{
    QRadialGradient fill(QPointF(12, 10), 20);
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(130), 1.2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(2, 2, 28, 28));
}

void draw(QPainter &p, Picture picture)
{
    switch (picture) {
    case Picture::QueryWindow:
        drawPage(p, QRectF(6, 3, 20, 26), QColor(70, 110, 180));
        break;
    case Picture::PackageWindow:
        drawPage(p, QRectF(3, 2, 18, 22), QColor(70, 110, 180));
        drawCrate(p, QRectF(13, 15, 17, 14));
        break;
    case Picture::LoadScript:
        drawFolder(p);
        drawPage(p, QRectF(9, 3, 16, 19), QColor(70, 110, 180));
        drawFolderFront(p);
        break;
    case Picture::SaveScript: {
        p.setPen(QPen(QColor(30, 50, 100), 1.2));
        p.setBrush(QColor(60, 100, 170));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2.5, 2.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 4, 16, 10));
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(QRectF(10, 19, 12, 9));
        p.setBrush(QColor(60, 100, 170));
        p.drawRect(QRectF(17, 21, 3, 5));
        break;
    }
    case Picture::LoadPackage:
        drawFolder(p);
        drawCrate(p, QRectF(10, 5, 15, 12));
        drawFolderFront(p);
        break;
    case Picture::RunQuery: {
        QLinearGradient green(0, 4, 0, 28);
        green.setColorAt(0, QColor(110, 210, 90));
        green.setColorAt(1, QColor(30, 140, 40));
        p.setPen(QPen(QColor(20, 100, 30), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(green);
        QPainterPath triangle;
        triangle.moveTo(8, 4);
        triangle.lineTo(28, 16);
        triangle.lineTo(8, 28);
        triangle.closeSubpath();
        p.drawPath(triangle);
        break;
    }
    case Picture::SearchReplace:
        p.setPen(QPen(QColor(80, 80, 90), 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(QColor(60, 60, 70), 2.2));
        p.setBrush(QColor(200, 225, 250, 220));
        p.drawEllipse(QRectF(3, 3, 18, 18));
        break;
    case Picture::CreatePackage:
        drawCrate(p, QRectF(3, 7, 22, 20));
        drawBadge(p, QPointF(24, 23), 7, QColor(40, 160, 60));
        drawPlus(p, QPointF(24, 23), 3.8);
        break;
    case Picture::ExportToDatabase:
        drawDatabase(p, QRectF(11, 4, 19, 25));
        drawArrowRight(p, QPointF(1, 17), 14, QColor(40, 160, 60));
        break;
    case Picture::Error:
        drawRoundSign(p, QColor(255, 120, 110), QColor(200, 30, 30));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
        break;
    case Picture::About:
        drawRoundSign(p, QColor(120, 170, 255), QColor(30, 80, 190));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14, 7, 4.5, 4.5));
        p.drawRoundedRect(QRectF(14, 14, 4.5, 12), 1.5, 1.5);
        break;
    case Picture::CopyToClipboard:
        drawPage(p, QRectF(4, 3, 16, 20), QColor(130, 130, 140));
        drawPage(p, QRectF(12, 9, 16, 20), QColor(70, 110, 180));
        break;
    }
}

} // namespace

// With size 16 and ratio 2 the pixmap holds 32 by 32 device pixels, the painter works in 16
// logical units, and the 0.5 scale maps the 32-unit drawing onto them. The fill comes first
// because a new pixmap's contents are undefined.
QPixmap AppIcons::pixmap(Picture picture, int size, qreal devicePixelRatio)
{
    QPixmap result(QSize(size, size) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    draw(painter, picture);
    return result;
}

// Five pixmaps at ratio 1, from 16 to 48 pixels, let the icon pick a fitting size rather than
// rescale one image.
QIcon AppIcons::icon(Picture picture)
{
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48})
        icon.addPixmap(pixmap(picture, size));
    return icon;
}

} // namespace rowcrate

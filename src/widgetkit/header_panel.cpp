/*
 * Draws a panel whose top headerHeight pixels are a painted gradient band with a caption, and
 * whose remaining area holds a body widget. The band is not a widget; the outer layout's top
 * margin equals the header height and so reserves the space. That is why setHeaderHeight updates
 * the margin and recentres the pictures together. Pictures are QLabel children placed by hand over
 * the band, outside any layout.
 */
#include "widgetkit/header_panel.h"

#include "core/font_fix.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace rowcrate
{

HeaderPanel::HeaderPanel(QWidget *parent) : QFrame(parent)
{
    m_outerLayout = new QVBoxLayout(this);
    m_outerLayout->setContentsMargins(0, m_headerHeight, 0, 0);
    m_outerLayout->setSpacing(0);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setSpacing(0);
    m_outerLayout->addWidget(m_body);
}

void HeaderPanel::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void HeaderPanel::setHeaderHeight(int height)
{
    m_headerHeight = height;
    m_outerLayout->setContentsMargins(0, height, 0, 0);
    centrePictures();
    update();
}

void HeaderPanel::setCaptionIndent(int indent)
{
    m_captionIndent = indent;
    update();
}

QFont HeaderPanel::headerFont() const
{
    // Until setHeaderFont is called, the caption follows the panel's font, including later changes
    // to it.
    return m_ownHeaderFont ? m_headerFont : font();
}

void HeaderPanel::setHeaderFont(const QFont &font)
{
    m_headerFont = font;
    m_ownHeaderFont = true;
    update();
}

QLabel *HeaderPanel::addPicture(const QPixmap &pixmap, int left, const QString &objectName)
{
    auto *picture = new QLabel(this);
    picture->setObjectName(objectName);
    picture->setPixmap(pixmap);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    // The label is sized in device-independent pixels, so a 64-pixel pixmap with device pixel
    // ratio 2 gives a 32 x 32 label.
    const QSize size = pixmap.deviceIndependentSize().toSize();
    picture->setFixedSize(size);
    // Nothing repositions the label when the panel resizes; only centrePictures(), called when the
    // header height changes, moves it.
    picture->move(left, FontFix::centredPictureTop(m_headerHeight, size.height()));
    m_pictures.append(picture);
    return picture;
}

void HeaderPanel::centrePictures()
{
    // Each picture keeps its horizontal position; only its top is recomputed.
    for (QLabel *picture : std::as_const(m_pictures))
        picture->move(picture->x(), FontFix::centredPictureTop(m_headerHeight, picture->height()));
}

HeaderPanel::HeaderColours HeaderPanel::headerColours(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    // A window colour with lightness of 128 or more on the 0-255 scale counts as a light palette
    // and gets fixed colours.
    if (window.lightness() >= 128)
        return {QColor(214, 229, 247), QColor(246, 249, 253), QColor(170, 190, 215),
                QColor(22, 48, 94)};
    // A dark palette: the same band, tinted with the palette's highlight over its window colour.
    const QColor tint = palette.color(QPalette::Highlight);
    // mix(share) blends the highlight into the window colour per channel. With share 0.45, a
    // highlight red of 1.0 and a window red of 0.2, red becomes 0.45 + 0.11 = 0.56.
    const auto mix = [&](qreal share) {
        return QColor::fromRgbF(tint.redF() * share + window.redF() * (1 - share),
                                tint.greenF() * share + window.greenF() * (1 - share),
                                tint.blueF() * share + window.blueF() * (1 - share));
    };
    // The gradient runs from the lighter blend to the plain window colour, and the bottom line
    // uses the stronger 0.6 blend.
    return {mix(0.45), window, mix(0.6), palette.color(QPalette::WindowText)};
}

void HeaderPanel::paintEvent(QPaintEvent *event)
{
    // The frame paints first, so the band is drawn over it.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect band(0, 0, width(), m_headerHeight);
    const HeaderColours colours = headerColours(palette());
    QLinearGradient fill(band.topLeft(), band.topRight());
    fill.setColorAt(0, colours.start);
    fill.setColorAt(1, colours.end);
    painter.fillRect(band, fill);
    painter.setPen(colours.line);
    painter.drawLine(band.bottomLeft(), band.bottomRight());
    painter.setFont(headerFont());
    painter.setPen(colours.text);
    // The caption is inset by captionIndent on the left and 8 pixels on the right, and centred
    // vertically in the band.
    painter.drawText(band.adjusted(m_captionIndent, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     m_caption);
}

} // namespace rowcrate

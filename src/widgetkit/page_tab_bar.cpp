#include "widgetkit/page_tab_bar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace rowcrate
{

namespace
{

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

PageTabBar::PageTabBar(int tabHeight, QWidget *parent) : QTabBar(parent), m_tabHeight(tabHeight)
{
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setDrawBase(true);
}

void PageTabBar::setTabHeight(int height)
{
    m_tabHeight = height;
    updateGeometry();
    update();
}

QSize PageTabBar::tabSizeHint(int index) const
{
    // Measured in bold, the font of the active tab, so a tab keeps its width when chosen.
    int width = kPaddingLeft + kPaddingRight +
                QFontMetrics(boldFont(font())).horizontalAdvance(tabText(index));
    if (!tabIcon(index).isNull())
        width += iconSize().width() + kIconGap;
    if (const QWidget *button = tabButton(index, QTabBar::RightSide))
        width += button->sizeHint().width() + kIconGap;
    return {width, m_tabHeight};
}

QSize PageTabBar::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}

void PageTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    // The active tab is drawn last, over the edges of its neighbours. A hidden tab has an
    // empty rectangle, but its icon would still be drawn at the bar's corner.
    for (int i = 0; i < count(); ++i) {
        if (i != currentIndex() && isTabVisible(i))
            paintTab(painter, i);
    }
    if (currentIndex() >= 0)
        paintTab(painter, currentIndex());
}

void PageTabBar::paintTab(QStylePainter &painter, int index)
{
    QStyleOptionTab option;
    initStyleOption(&option, index);
    painter.drawControl(QStyle::CE_TabBarTabShape, option);

    const QRect rect = option.rect;
    int left = rect.left() + kPaddingLeft;
    if (!option.icon.isNull()) {
        const QIcon::Mode mode = isTabEnabled(index) ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap = option.icon.pixmap(iconSize(), devicePixelRatioF(), mode);
        const int top = rect.top() + (rect.height() - iconSize().height()) / 2;
        painter.drawPixmap(left, top, pixmap);
        left += iconSize().width() + kIconGap;
    }
    painter.setFont(index == currentIndex() ? boldFont(font()) : font());
    painter.setPen(palette().color(isTabEnabled(index) ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText));
    int right = rect.right();
    if (const QWidget *button = tabButton(index, QTabBar::RightSide); button && button->isVisible())
        right = button->geometry().left() - kIconGap;
    painter.drawText(QRect(left, rect.top(), right - left, rect.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, option.text);
}

} // namespace rowcrate

/*
 * A tab bar whose tabs all share one settable height and whose current tab is painted last, in
 * bold. Each tab is sized for its bold text, so switching tabs never changes the layout.
 * tabSizeHint computes every size, and the minimum hint reuses it. paintEvent draws the other tabs
 * first so that the current one overlaps its neighbours.
 */
#include "app/widgets/page_tab_bar.h"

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
    // updateGeometry makes layouts ask for the new size hints, and update repaints the bar at the
    // new height.
    updateGeometry();
    update();
}

QSize PageTabBar::tabSizeHint(int index) const
{
    // Measure with the bold font the active tab is drawn in.
    QSize size = QTabBar::tabSizeHint(index);
    const QFontMetrics normal(font());
    const QFontMetrics bold(boldFont(font()));
    const QString text = tabText(index);
    // Only the difference is added, so the style's padding is kept: a text 40 px wide in the
    // normal font and 44 px in bold adds 4.
    size.rwidth() += bold.horizontalAdvance(text) - normal.horizontalAdvance(text);
    size.setHeight(m_tabHeight);
    return size;
}

QSize PageTabBar::minimumTabSizeHint(int index) const
{
    // The minimum equals the full hint, so a tab is never squeezed below the width its bold label
    // needs.
    return tabSizeHint(index);
}

void PageTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
        if (i == currentIndex())
            continue; // drawn last, over its neighbours
        QStyleOptionTab option;
        initStyleOption(&option, i);
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        // The font is reset for every non-current tab so that each of those labels uses the
        // widget's normal font.
        painter.setFont(font());
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    }
    if (currentIndex() >= 0) {
        QStyleOptionTab option;
        initStyleOption(&option, currentIndex());
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        painter.setFont(boldFont(font()));
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    }
}

} // namespace rowcrate

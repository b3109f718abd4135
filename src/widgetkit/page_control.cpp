/*
 * Builds a tab widget whose tab bar is a PageTabBar of the given height.
 */
#include "widgetkit/page_control.h"

#include "widgetkit/page_tab_bar.h"

namespace rowcrate
{

PageControl::PageControl(int tabHeight, QWidget *parent)
    : QTabWidget(parent), m_tabBar(new PageTabBar(tabHeight, this))
{
    setTabBar(m_tabBar);
}

} // namespace rowcrate

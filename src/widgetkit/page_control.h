#pragma once

#include <QTabWidget>

namespace rowcrate
{

class PageTabBar;

/// A tab widget whose tabs are a PageTabBar: fixed tab height, bold active tab, scrolling.
class PageControl : public QTabWidget
{
    Q_OBJECT

  public:
    explicit PageControl(int tabHeight, QWidget *parent = nullptr);

    PageTabBar *pageTabBar() const { return m_tabBar; }

  private:
    PageTabBar *m_tabBar;
};

} // namespace rowcrate

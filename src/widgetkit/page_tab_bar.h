#pragma once

#include <QTabBar>

class QStylePainter;

namespace rowcrate
{

/**
 * A tab bar whose tabs have a fixed height (the `tabHeight` property, in pixels, which the
 * font adjustment scales), whose active tab is drawn in bold, and which scrolls when the tabs
 * do not fit. Widths are measured in bold so a tab does not grow when it becomes active.
 */
class PageTabBar : public QTabBar
{
    Q_OBJECT
    Q_PROPERTY(int tabHeight READ tabHeight WRITE setTabHeight)

  public:
    explicit PageTabBar(int tabHeight, QWidget *parent = nullptr);

    int tabHeight() const { return m_tabHeight; }
    void setTabHeight(int height);

  protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;

  private:
    static constexpr int kPaddingLeft = 8;
    static constexpr int kIconGap = 6;
    static constexpr int kPaddingRight = 12;

    void paintTab(QStylePainter &painter, int index);

    int m_tabHeight;
};

} // namespace rowcrate

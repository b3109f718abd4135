/*
 * Checks applyFontFix on a window whose widgets carry fixed pixel sizes. The window font is reset
 * to the base size, pixel sizes are multiplied by a factor taken from that font's pixel height,
 * and a widget with its own font gets the icon-title family. Grid rows and headers follow the
 * measured text height instead of the factor.
 */
#include "core/font_fix.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/header_panel.h"
#include "widgetkit/page_control.h"
#include "widgetkit/page_tab_bar.h"

#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

// Runs the test with the application font set to `pointSize` points and restores it after.
class ApplicationFontScope
{
  public:
    // The current application font is saved before it is replaced, so the destructor puts it back
    // even when an ASSERT ends the test early.
    explicit ApplicationFontScope(int pointSize) : m_saved(QApplication::font())
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    ~ApplicationFontScope() { QApplication::setFont(m_saved); }

  private:
    QFont m_saved;
};

} // namespace

TEST(ApplyFontFix, ScalesPixelSizesByTheWindowFontHeight)
{
    ApplicationFontScope font(13);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // 28 is the tab height in pixels, which the check below expects to be scaled.
    auto *pages = new PageControl(28, &window);
    layout->addWidget(pages);
    auto *fixedLabel = new QLabel(QStringLiteral("x"), &window);
    fixedLabel->setFixedHeight(20);
    layout->addWidget(fixedLabel);
    auto *ownFontLabel = new QLabel(QStringLiteral("y"), &window);
    QFont eightPoint(QStringLiteral("Serif"));
    eightPoint.setPointSize(8);
    ownFontLabel->setFont(eightPoint);
    layout->addWidget(ownFontLabel);
    auto *grid = new QTableView(&window);
    layout->addWidget(grid);
    auto *panel = new HeaderPanel(&window);
    panel->setHeaderHeight(40);
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    QLabel *image = panel->addPicture(picture, 4, QStringLiteral("img"));
    layout->addWidget(panel);

    applyFontFix(&window);

    EXPECT_EQ(window.font().pointSize(), FontFix::baseFontSize());
    const double scale = FontFix::scaleFor(QFontInfo(window.font()).pixelSize());
    // ASSERT rather than EXPECT, because with a factor of 1 the size checks below would pass
    // without showing any scaling.
    ASSERT_GT(scale, 1.0) << "a 13-point font is taller than 11 pixels";
    EXPECT_EQ(pages->pageTabBar()->tabHeight(), FontFix::scaled(scale, 28));
    EXPECT_EQ(fixedLabel->height(), FontFix::scaled(scale, 20));
    EXPECT_EQ(ownFontLabel->font().family(), FontFix::iconTitleFont().family());
    EXPECT_EQ(ownFontLabel->font().pointSize(), FontFix::baseFontSize());

    QFont gridFont(FontFix::iconTitleFont().family());
    gridFont.setPointSize(FontFix::baseFontSize());
    const int textHeight = FontFix::measuredTextHeight(gridFont);
    // Row height is the text height plus 4 and the header height is the text height plus 10. Both
    // are measured with the icon-title family at the base size, not multiplied by the factor.
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), textHeight + 4);
    EXPECT_EQ(grid->horizontalHeader()->height(), textHeight + 10);

    EXPECT_EQ(panel->headerHeight(), FontFix::scaled(scale, 40));
    // The 16-pixel picture stays centred vertically in the scaled header.
    EXPECT_EQ(image->y(), (panel->headerHeight() - 16) / 2);
}

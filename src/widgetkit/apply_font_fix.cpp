/*
 * Brings a window and its child widgets to the system face and base size. applyFontFix sets the
 * window's font first, then derives one scale from that font's resolved pixel height and measures
 * a grid text height. It carries both in a FixContext that walk passes down the widget tree, where
 * fixWidget adjusts each child by kind; inherited fonts are left alone and follow the window.
 */
#include "widgetkit/apply_font_fix.h"

#include "core/font_fix.h"
#include "widgetkit/header_panel.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QVariant>

namespace rowcrate
{

namespace
{

// Worked out once per window and shared read-only by every fix function.
struct FixContext {
    QString face;
    int baseSize = 0;
    double scale = 1.0;
    int gridTextHeight = 0; // pixel height of "Xj" at the base size
};

// True only when setFont was called on this widget itself; a font merely inherited from the parent
// leaves the attribute unset.
bool hasOwnFont(const QWidget *widget)
{
    return widget->testAttribute(Qt::WA_SetFont);
}

void setFace(QWidget *widget, const FixContext &context)
{
    QFont font = widget->font();
    font.setFamily(context.face);
    widget->setFont(font);
}

void setFaceAndBaseSize(QWidget *widget, const FixContext &context)
{
    QFont font = widget->font();
    font.setFamily(context.face);
    font.setPointSize(context.baseSize);
    widget->setFont(font);
}

// Starts from the pixel height the font actually resolves to, so point-sized and pixel-sized fonts
// scale alike.
QFont scaledFont(QFont font, const FixContext &context)
{
    font.setFamily(context.face);
    font.setPixelSize(FontFix::scaled(context.scale, QFontInfo(font).pixelSize()));
    return font;
}

void fixLabel(QLabel *label, const FixContext &context)
{
    if (hasOwnFont(label)) {
        QFont font = label->font();
        font.setFamily(context.face);
        // A font given in pixels reports a point size of -1, so only point-sized label fonts are
        // resized.
        if (font.pointSize() > 0)
            font.setPointSize(FontFix::labelPointSize(font.pointSize(), context.baseSize));
        label->setFont(font);
    }
    if (label->minimumHeight() == label->maximumHeight() && label->minimumHeight() > 0)
        label->setFixedHeight(FontFix::scaled(context.scale, label->minimumHeight()));
}

void fixGrid(QTableView *grid, const FixContext &context)
{
    // Item-based tables get the face and base size on the grid and its horizontal header; every
    // grid gets its heights from the measured text height.
    if (qobject_cast<QTableWidget *>(grid)) {
        QFont font = grid->font();
        font.setFamily(context.face);
        font.setPointSize(context.baseSize);
        grid->setFont(font);
        grid->horizontalHeader()->setFont(font);
    }
    grid->horizontalHeader()->setFixedHeight(FontFix::gridHeaderHeight(context.gridTextHeight));
    // Minimum and default get the same height, so rows start at it and can't be shrunk below it.
    grid->verticalHeader()->setMinimumSectionSize(FontFix::gridRowHeight(context.gridTextHeight));
    grid->verticalHeader()->setDefaultSectionSize(FontFix::gridRowHeight(context.gridTextHeight));
}

void fixHeaderPanel(HeaderPanel *panel, const FixContext &context)
{
    if (hasOwnFont(panel))
        setFace(panel, context);
    if (panel->hasOwnHeaderFont())
        panel->setHeaderFont(scaledFont(panel->headerFont(), context));
    // Pictures are centred after the height change, so they use the new band height.
    panel->setHeaderHeight(FontFix::scaled(context.scale, panel->headerHeight()));
    panel->centrePictures();
}

void fixTabBar(QTabBar *tabs, const FixContext &context)
{
    if (hasOwnFont(tabs))
        tabs->setFont(scaledFont(tabs->font(), context));
    // tabHeight is a dynamic property; tab bars without it keep their size.
    const QVariant height = tabs->property("tabHeight");
    if (height.isValid())
        tabs->setProperty("tabHeight", FontFix::scaled(context.scale, height.toInt()));
}

// The first matching kind applies, as a widget may be several kinds at once.
void fixWidget(QWidget *widget, const FixContext &context)
{
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        fixLabel(label, context);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (hasOwnFont(button))
            setFace(button, context);
    } else if (auto *list = qobject_cast<QListView *>(widget)) {
        if (hasOwnFont(list))
            setFaceAndBaseSize(list, context);
    } else if (auto *tree = qobject_cast<QTreeView *>(widget)) {
        // A tree without expandable roots is a report list.
        if (!hasOwnFont(tree))
            return;
        // Trees with decorated roots scale their pixel size; report lists take the base point
        // size, as list views do.
        if (tree->rootIsDecorated())
            tree->setFont(scaledFont(tree->font(), context));
        else
            setFaceAndBaseSize(tree, context);
    } else if (auto *grid = qobject_cast<QTableView *>(widget)) {
        fixGrid(grid, context);
    } else if (auto *panel = qobject_cast<HeaderPanel *>(widget)) {
        fixHeaderPanel(panel, context);
    } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        fixTabBar(tabs, context);
    } else if (auto *editor = qobject_cast<QTextEdit *>(widget)) {
        if (hasOwnFont(editor))
            editor->setFont(scaledFont(editor->font(), context));
    }
}

void walk(QWidget *parent, const FixContext &context)
{
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // children() also holds non-widget objects; child windows are skipped, as each window gets
        // this fix from its own call.
        if (!widget || widget->isWindow())
            continue;
        fixWidget(widget, context);
        walk(widget, context);
    }
}

} // namespace

void applyFontFix(QWidget *window)
{
    if (!window)
        return;
    const QFont iconFont = FontFix::iconTitleFont();
    FixContext context;
    context.face = iconFont.family();
    context.baseSize = FontFix::baseFontSize();

    QFont font = window->font();
    font.setFamily(context.face);
    font.setPointSize(context.baseSize);
    window->setFont(font);

    // Read after the window font is set, so the scale comes from the pixel height of the new font.
    context.scale = FontFix::scaleFor(QFontInfo(window->font()).pixelSize());
    QFont gridFont(context.face);
    gridFont.setPointSize(context.baseSize);
    context.gridTextHeight = FontFix::measuredTextHeight(gridFont);
    walk(window, context);
}

} // namespace rowcrate

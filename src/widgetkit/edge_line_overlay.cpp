/*
 * Paints a dotted column marker over a QScintilla editor from a transparent child widget of its
 * viewport. Each paint asks the editor for its margins, a blank's width and its horizontal scroll,
 * and an event filter keeps the overlay the size of the viewport.
 */
#include "widgetkit/edge_line_overlay.h"

#include "widgetkit/qscintilla.h"

#include <QEvent>
#include <QPainter>

namespace rowcrate
{

namespace
{
using Sci = QsciScintillaBase;
// Only margins 0 to 4 are added to the text start; a margin numbered 5 or above is not counted.
constexpr int kMaxMargins = 5;
} // namespace

EdgeLineOverlay::EdgeLineOverlay(QsciScintilla *editor, int column, const QColor &color)
    : QWidget(editor->viewport()), editor_(editor), column_(column), color_(color)
{
    setObjectName(QStringLiteral("edgeLineOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(editor->viewport()->rect());
    editor->viewport()->installEventFilter(this);
    show();
}

int EdgeLineOverlay::edgeX() const
{
    int textStart = static_cast<int>(editor_->SendScintilla(Sci::SCI_GETMARGINLEFT));
    for (int margin = 0; margin < kMaxMargins; ++margin)
        textStart += static_cast<int>(editor_->SendScintilla(Sci::SCI_GETMARGINWIDTHN, margin));
    // Columns are as wide as a blank of the default style, as the editor's own edge counts them.
    const int columnWidth =
        static_cast<int>(editor_->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, " "));
    // For example, a left margin of 4, margin widths of 40 and 16, column 80, a 7-pixel blank and
    // no scroll give x = 60 + 560 = 620.
    const int x = textStart + column_ * columnWidth -
                  static_cast<int>(editor_->SendScintilla(Sci::SCI_GETXOFFSET));
    // Returning -1 when the line falls left of the text start or beyond the overlay's width makes
    // paintEvent draw nothing.
    return x >= textStart && x < width() ? x : -1;
}

void EdgeLineOverlay::paintEvent(QPaintEvent *)
{
    const int x = edgeX();
    if (x < 0)
        return;
    QPainter painter(this);
    painter.setPen(QPen(color_, 1, Qt::DotLine));
    painter.drawLine(x, 0, x, height());
}

bool EdgeLineOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // The overlay is not in a layout, so it follows viewport resizes by hand to keep covering the
    // whole text area.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace rowcrate

#pragma once

#include <QColor>
#include <QWidget>

class QsciScintilla;

namespace rowcrate
{

/// Draws a dotted vertical line at a text column over an editor's text area (the editor can
/// only draw that right-margin edge as a solid line). A transparent child of the editor's
/// viewport that covers it, lets all mouse input through and works out the line's position
/// whenever it paints, so scrolling, zooming and font changes need no bookkeeping.
class EdgeLineOverlay : public QWidget
{
    Q_OBJECT

  public:
    EdgeLineOverlay(QsciScintilla *editor, int column, const QColor &color);

    int column() const { return column_; }
    QColor color() const { return color_; }

    /// The line's x in viewport pixels, or -1 while it is scrolled out of the text area.
    int edgeX() const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QsciScintilla *editor_;
    int column_;
    QColor color_;
};

} // namespace rowcrate

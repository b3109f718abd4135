/*
 * Paints result cells with an optional NULL marker and a red corner triangle on cells that have a
 * hint, and shows a whole-value tooltip for cut text. initStyleOption swaps a NULL cell's text for
 * the marker before the base class paints. paint draws the normal cell first and the triangle over
 * it. helpEvent leaves tooltips the model supplies to the base class, and otherwise decides with
 * CellValueTip::isCut.
 */
#include "query/widgets/hint_mark_delegate.h"

#include "query/data_set_table_model.h"

#include "query/cell_value_tip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QToolTip>

namespace rowcrate {

void HintMarkDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base fills the option first, so the marker text, italics and colour set below override
    // it.
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_showNullMarker || !index.data(DataSetTableModel::NullRole).toBool())
        return;
    option->text = nullMarkerText();
    // Without HasDisplay the style would draw no text for a cell whose model gave no display
    // value.
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->font.setItalic(true);
    // The placeholder colour is the palette's own grey, readable on light and dark bases.
    const QColor grey = option->palette.color(QPalette::PlaceholderText);
    option->palette.setColor(QPalette::Text, grey);
}

void HintMarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(DataSetTableModel::HintMarkRole).toBool())
        return;
    // The triangle's legs are a third of the row height, at least 4 px: a 24 px row gets 8 px, a 9
    // px row 4 px.
    const int size = qMax(4, option.rect.height() / 3);
    const QRect r = option.rect;
    const QPolygon triangle({QPoint(r.right() - size + 1, r.top()), QPoint(r.right(), r.top()),
                             QPoint(r.right(), r.top() + size - 1)});
    painter->save();
    // Antialiasing off keeps the small triangle's edges on whole pixels.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0xd0, 0x20, 0x20));
    painter->drawPolygon(triangle);
    painter->restore();
}

bool HintMarkDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // A non-empty model tooltip (the hint) is shown by the base class unchanged.
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid() ||
        !index.data(Qt::ToolTipRole).toString().isEmpty())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QStyle *style = view->style();
    // The room is the cell width less the text margin on both sides: width 100 with a metric of 2
    // gives margin 3 and room 94.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = option.rect.width() - 2 * margin;
    if (text.isEmpty() ||
        !CellValueTip::isCut(text, item.fontMetrics.horizontalAdvance(text), room)) {
        // Returning true after hiding means no stale tooltip stays up for text that fits.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), CellValueTip::toolTip(text), view->viewport(),
                       option.rect);
    return true;
}

} // namespace rowcrate

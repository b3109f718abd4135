#include "query/widgets/hint_mark_delegate.h"

#include "query/data_set_table_model.h"

#include <QPainter>
#include <QPolygon>

namespace rowcrate {

void HintMarkDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_showNullMarker || !index.data(DataSetTableModel::NullRole).toBool())
        return;
    option->text = nullMarkerText();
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
    const int size = qMax(4, option.rect.height() / 3);
    const QRect r = option.rect;
    const QPolygon triangle({QPoint(r.right() - size + 1, r.top()), QPoint(r.right(), r.top()),
                             QPoint(r.right(), r.top() + size - 1)});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0xd0, 0x20, 0x20));
    painter->drawPolygon(triangle);
    painter->restore();
}

} // namespace rowcrate

#include "query/widgets/hint_mark_delegate.h"

#include "query/data_set_table_model.h"

#include <QPainter>
#include <QPolygon>

namespace rowcrate {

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

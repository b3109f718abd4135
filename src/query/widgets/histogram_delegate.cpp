/*
 * Draws a column's histogram bin counts as bars over the normal cell painting, scaled to the
 * largest bin, and gives the cell a minimum width.
 */
#include "query/widgets/histogram_delegate.h"

#include "query/column_profile_model.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace rowcrate
{

void HistogramDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QList<qlonglong> counts =
        index.data(ColumnProfileModel::HistogramRole).value<QList<qlonglong>>();
    if (counts.isEmpty())
        return;
    // Bars are scaled to the largest bin; when every count is zero or less nothing is drawn.
    const qlonglong highest = *std::max_element(counts.begin(), counts.end());
    if (highest <= 0)
        return;
    const QRectF area = QRectF(option.rect).adjusted(3, 2, -3, -2);
    // Each bin gets an equal slot: 90 px over 10 bins is 9 px, drawn 8 px wide to leave a 1 px
    // gap; slots of 3 px or less lose no gap, and a bar is never under 1 px.
    const double slot = area.width() / double(counts.size());
    const bool selected = option.state & QStyle::State_Selected;
    const QColor ink =
        option.palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    for (int i = 0; i < counts.size(); ++i) {
        if (counts[i] <= 0)
            continue;
        // A bin that holds anything shows at least a sliver.
        const double height = std::max(1.0, area.height() * double(counts[i]) / double(highest));
        painter->drawRect(QRectF(area.left() + slot * i, area.bottom() - height,
                                 std::max(1.0, slot - (slot > 3 ? 1 : 0)), height));
    }
    painter->restore();
}

QSize HistogramDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    // At least 90 px wide, so a column sized from the hint keeps room for the bars.
    return {std::max(size.width(), 90), size.height()};
}

} // namespace rowcrate

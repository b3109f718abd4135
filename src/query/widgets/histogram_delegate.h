#pragma once

#include <QStyledItemDelegate>

namespace rowcrate
{

/// Paints a cell's ColumnProfileModel::HistogramRole counts as small bars, scaled to the
/// largest bin, in the palette's highlight colour (the text colour when selected).
class HistogramDelegate : public QStyledItemDelegate
{
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace rowcrate

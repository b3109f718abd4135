#pragma once

#include <QStyledItemDelegate>

namespace rowcrate {

/// Paints cells as usual and adds a small corner mark to every cell whose
/// model reports a hint (DataSetTableModel::HintMarkRole), so cells that carry
/// a note stand out without hovering.
class HintMarkDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace rowcrate

#pragma once

#include <QStyledItemDelegate>

namespace rowcrate {

/// Paints cells as usual and adds a small corner mark to every cell whose
/// model reports a hint (DataSetTableModel::HintMarkRole), so cells that carry
/// a note stand out without hovering.
///
/// With the NULL marker on, a NULL cell (DataSetTableModel::NullRole) shows
/// "NULL" in italics in the palette's placeholder colour, so it cannot be taken
/// for empty text; off (the default) it shows nothing, like empty text.
///
/// A cell with a hint shows the hint as its tooltip; any other cell whose text the grid cuts
/// (too wide, or more than one line) shows its whole value (CellValueTip).
class HintMarkDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
  static QString nullMarkerText() { return QStringLiteral("NULL"); }

  using QStyledItemDelegate::QStyledItemDelegate;

  void setShowNullMarker(bool show) { m_showNullMarker = show; }
  bool showNullMarker() const { return m_showNullMarker; }

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
  bool m_showNullMarker = false;
};

} // namespace rowcrate

#pragma once

#include "core/memory_table.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace rowcrate {

/// Read-only item model over a memory table for the results grid.
///
/// One model column per visible field, in field order; the row identifier
/// column is never a model column. Model row n is the table's display
/// position n, so a sort of the table reorders the grid without copying.
/// Every value is formatted when asked for, for the cells being painted only:
/// the model keeps no per-row state and does no per-row work on reset.
///
/// The table is not owned and must outlive the model or be replaced first;
/// after changing its fields or rows call refresh().
class DataSetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
  enum Role {
      /// bool: the cell has a non-empty hint, so the grid marks it.
      HintMarkRole = Qt::UserRole + 1,
      /// bool: the cell is NULL (its display text is empty, like empty text).
      NullRole,
  };

  /// Hint (cell note) of a cell; an empty text means no hint and no mark.
  using HintProvider = std::function<QString(qint64 rowIdentifier, int fieldIndex)>;

  explicit DataSetTableModel(QObject *parent = nullptr);

  void setTable(MemoryTable *table);
  MemoryTable *table() const { return m_table; }
  /// Bracket a change of the table's fields or rows: a model reset.
  void beginTableChange() { beginResetModel(); }
  void endTableChange();
  /// Removes every row of the table; the columns and their on-screen state stay.
  void clearRows();
  /// Resets the model after the table changed behind its back.
  void refresh();

  void setHintProvider(HintProvider provider);
  QString hint(int row, int column) const;

  /// Field index of a model column, or -1.
  int fieldAt(int column) const;
  /// Model column of a field, or -1 when the field is not shown.
  int columnOfField(int field) const;
  /// The identifier of the row at a model row, or -1 (no such row or no identifier column).
  qint64 rowIdentifierAt(qsizetype row) const;
  /// Field index of the identifier column, or -1.
  int rowIdentifierField() const { return m_idField; }

  /// Types whose columns the user may sort: every type that holds values (MemoryTable::sort
  /// orders each by its value).
  static bool isSortableType(FieldType type);
  bool isSortableColumn(int column) const;
  /// Stable sort of the table's display order on one sortable column; other
  /// columns are ignored. Model indexes keep their positions.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void rebuildColumns();

    MemoryTable *m_table = nullptr;
    std::vector<int> m_fieldOfColumn;
    std::vector<int> m_columnOfField;
    int m_idField = -1;
    HintProvider m_hintProvider;
};

} // namespace rowcrate

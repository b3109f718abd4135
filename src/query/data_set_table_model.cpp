/*
 * Presents a MemoryTable to Qt views. rebuildColumns() maps the visible, non-identifier fields to
 * model columns and back, and data() formats each cell on request through the table's display
 * order. Hints come from a caller-supplied function keyed by row identifier and field. Changes to
 * the table must be bracketed by beginTableChange() and endTableChange(), or announced through
 * refresh(), so the column maps are rebuilt inside a model reset.
 */
#include "query/data_set_table_model.h"

#include "core/row_identifier.h"

namespace rowcrate {

DataSetTableModel::DataSetTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetTableModel::setTable(MemoryTable *table)
{
    beginResetModel();
    m_table = table;
    // The maps are rebuilt between the start and end of the reset, so views read the new column
    // count only once it is correct.
    rebuildColumns();
    endResetModel();
}

void DataSetTableModel::endTableChange()
{
    // Must follow beginTableChange(); the maps are rebuilt before the reset ends because the
    // table's fields may have changed.
    rebuildColumns();
    endResetModel();
}

void DataSetTableModel::clearRows()
{
    // storedRowCount() also counts rows a filter hides, so this returns only when the table holds
    // no rows at all.
    if (!m_table || m_table->storedRowCount() == 0)
        return;
    if (rowCount() == 0) {
        // Every row filtered out: nothing on screen changes.
        m_table->clearRows();
        return;
    }
    // A row removal, unlike a reset, leaves the header's sections alone.
    beginRemoveRows({}, 0, rowCount() - 1);
    m_table->clearRows();
    endRemoveRows();
}

void DataSetTableModel::refresh()
{
    beginTableChange();
    endTableChange();
}

void DataSetTableModel::rebuildColumns()
{
    m_fieldOfColumn.clear();
    m_columnOfField.clear();
    m_idField = -1;
    if (!m_table)
        return;
    m_columnOfField.assign(static_cast<size_t>(m_table->fieldCount()), -1);
    // Example: fields id, name (hidden), price, qty give m_fieldOfColumn {2, 3}, m_columnOfField
    // {-1, -1, 0, 1} and m_idField 0; only the first identifier field is remembered.
    for (int f = 0; f < m_table->fieldCount(); ++f) {
        const FieldDef &def = m_table->field(f);
        if (isRowIdentifierField(def.name)) {
            if (m_idField < 0)
                m_idField = f;
            continue;
        }
        if (!def.visible)
            continue;
        m_columnOfField[static_cast<size_t>(f)] = static_cast<int>(m_fieldOfColumn.size());
        m_fieldOfColumn.push_back(f);
    }
}

void DataSetTableModel::setHintProvider(HintProvider provider)
{
    m_hintProvider = std::move(provider);
    // Only the hint roles are announced, since display texts are unchanged; with no rows or no
    // columns there is no valid range to name.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::ToolTipRole, HintMarkRole});
}

QString DataSetTableModel::hint(int row, int column) const
{
    // Hints are keyed by row identifier, so without an identifier field no cell has one.
    if (!m_hintProvider || m_idField < 0)
        return {};
    return m_hintProvider(rowIdentifierAt(row), fieldAt(column));
}

int DataSetTableModel::fieldAt(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_fieldOfColumn.size()))
        return -1;
    return m_fieldOfColumn[static_cast<size_t>(column)];
}

int DataSetTableModel::columnOfField(int field) const
{
    if (field < 0 || field >= static_cast<int>(m_columnOfField.size()))
        return -1;
    return m_columnOfField[static_cast<size_t>(field)];
}

qint64 DataSetTableModel::rowIdentifierAt(qsizetype row) const
{
    if (!m_table || m_idField < 0 || row < 0 || row >= m_table->rowCount())
        return -1;
    // The model row is a display position; rowAt() maps it to the row whose identifier is read as
    // an integer.
    return m_table->intValue(m_table->rowAt(row), m_idField);
}

bool DataSetTableModel::isSortableType(FieldType type)
{
    // Every type that holds values; the others (cursors, arrays ...) are never read.
    return storageClass(type) != StorageClass::None;
}

bool DataSetTableModel::isSortableColumn(int column) const
{
    const int field = fieldAt(column);
    // fieldAt() is non-negative only when a table is set, so m_table is never read while null.
    return field >= 0 && isSortableType(m_table->field(field).type);
}

void DataSetTableModel::sort(int column, Qt::SortOrder order)
{
    if (!isSortableColumn(column))
        return;
    // The vertical sort hint tells views that only rows are reordered.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_table->sort(fieldAt(column), order == Qt::AscendingOrder);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int DataSetTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_table)
        return 0;
    return static_cast<int>(m_table->rowCount());
}

int DataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_fieldOfColumn.size());
}

QVariant DataSetTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_table)
        return {};
    const int field = fieldAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return m_table->displayText(m_table->rowAt(index.row()), field);
    case Qt::ToolTipRole:
        return hint(index.row(), index.column());
    case HintMarkRole:
        return !hint(index.row(), index.column()).isEmpty();
    case NullRole:
        return m_table->isNull(m_table->rowAt(index.row()), field);
    case Qt::TextAlignmentRole: {
        const FieldType type = m_table->field(field).type;
        const StorageClass storage = storageClass(type);
        // Booleans are stored as integers but keep the default alignment; other integers and
        // floats align right.
        if ((storage == StorageClass::Int && type != FieldType::Boolean)
            || storage == StorageClass::Float)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    }
    default:
        return {};
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const int field = fieldAt(section);
    return field >= 0 ? QVariant(m_table->field(field).label()) : QVariant();
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // There is no ItemIsEditable flag, so the grid cannot edit cells.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace rowcrate

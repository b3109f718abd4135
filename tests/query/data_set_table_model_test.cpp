/*
 * Tests DataSetTableModel, the item model over a MemoryTable for the results grid. The model shows
 * visible fields under their display labels and never shows the row identifier. It maps between
 * grid columns and field numbers and sorts rows by typed value, with NULLs placed last when
 * descending. It maps shown rows back to row identifiers. A hint provider keyed by row identifier
 * and field gives tooltips and a mark role, so marks follow their rows through sorting.
 */
#include "query/data_set_table_model.h"

#include "support/query_fixtures.h"

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace {

// Collects the horizontal header captions in grid order.
QStringList headers(const DataSetTableModel &m)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.headerData(c, Qt::Horizontal).toString();
    return out;
}

// Collects the shown text of one grid column from top to bottom, in the model's current row order.
QStringList column(const DataSetTableModel &m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, c).data().toString();
    return out;
}

} // namespace

TEST(DataSetTableModel, ShowsVisibleFieldsButNeverTheRowIdentifier)
{
    MemoryTable t = samplePackageTable();
    FieldDef hidden = t.field(Price);
    hidden.visible = false;
    t.setFieldAttributes(Price, hidden);
    FieldDef labelled = t.field(Qty);
    labelled.displayLabel = "Quantity";
    t.setFieldAttributes(Qty, labelled);
    // The identifier stays hidden even when its definition says visible.
    ASSERT_TRUE(t.field(RowId).visible);

    DataSetTableModel m;
    m.setTable(&t);
    // Price is gone and Qty uses its label, so the grid has five columns and Born is third, at
    // index 2.
    EXPECT_EQ(headers(m), QStringList({"name", "Quantity", "born", "memo", "flag"}));
    EXPECT_EQ(m.fieldAt(2), Born);
    // A field with no grid column maps to -1.
    EXPECT_EQ(m.columnOfField(Price), -1);
    EXPECT_EQ(m.columnOfField(RowId), -1);
    EXPECT_EQ(m.rowIdentifierField(), RowId);
    EXPECT_EQ(m.rowCount(), 4);
}

TEST(DataSetTableModel, ServesCellsInDisplayOrderWithMemoText)
{
    MemoryTable t = samplePackageTable();
    DataSetTableModel m;
    m.setTable(&t);
    const int memo = m.columnOfField(Memo);
    EXPECT_EQ(column(m, memo), QStringList({"first memo", "m2", "", "a much longer memo text"}));
    EXPECT_EQ(column(m, m.columnOfField(Flag)), QStringList({"True", "False", "True", "False"}));

    // Name sorts ignoring case ("Apple" before "banana"), and rowIdentifierAt gives the row
    // identifier of a shown row after sorting.
    m.sort(m.columnOfField(Name), Qt::AscendingOrder);
    EXPECT_EQ(column(m, 0), QStringList({"Apple", "banana", "fig", "pear"}));
    EXPECT_EQ(m.rowIdentifierAt(0), 12);
    EXPECT_EQ(m.rowIdentifierAt(3), 11);

    // NULLs sort last when descending.
    m.sort(m.columnOfField(Qty), Qt::DescendingOrder);
    EXPECT_EQ(column(m, m.columnOfField(Qty)), QStringList({"10", "7", "3", ""}));
    // Row 4 is past the last of the four rows, so it yields -1.
    EXPECT_EQ(m.rowIdentifierAt(4), -1);
}

TEST(DataSetTableModel, SortsEveryColumnByItsValue)
{
    for (int type = 0; type < kFieldTypeCount; ++type) {
        const auto t = static_cast<FieldType>(type);
        // A type can be sorted exactly when it has a storage class, checked over every field type.
        EXPECT_EQ(DataSetTableModel::isSortableType(t), storageClass(t) != StorageClass::None)
            << fieldTypeName(t).toStdString();
    }

    MemoryTable t = samplePackageTable();
    DataSetTableModel m;
    m.setTable(&t);
    // Numbers sort by value, flags put False before True, and an empty memo sorts first when
    // ascending.
    const struct {
        int field;
        Qt::SortOrder order;
        QStringList expected;
    } cases[] = {
        // By value: as text "12" would come before "3.75".
        {Price, Qt::AscendingOrder, {"0.25", "1.5", "3.75", "12"}},
        {Price, Qt::DescendingOrder, {"12", "3.75", "1.5", "0.25"}},
        {Flag, Qt::AscendingOrder, {"False", "False", "True", "True"}},
        {Memo, Qt::AscendingOrder, {"", "a much longer memo text", "first memo", "m2"}},
        {Memo, Qt::DescendingOrder, {"m2", "first memo", "a much longer memo text", ""}},
    };
    for (const auto &c : cases) {
        m.sort(m.columnOfField(c.field), c.order);
        EXPECT_EQ(column(m, m.columnOfField(c.field)), c.expected) << "field " << c.field;
    }
}

TEST(DataSetTableModel, MarksExactlyTheCellsWithAHint)
{
    MemoryTable t = samplePackageTable();
    DataSetTableModel m;
    m.setTable(&t);
    EXPECT_FALSE(m.index(0, 0).data(DataSetTableModel::HintMarkRole).toBool());

    // Notes on (row id 14, field memo) and (row id 11, field name).
    m.setHintProvider([](qint64 rowId, int field) {
        if (rowId == 14 && field == Memo)
            return QStringLiteral("check this");
        if (rowId == 11 && field == Name)
            return QStringLiteral("origin");
        return QString();
    });
    m.sort(m.columnOfField(Name), Qt::AscendingOrder); // Apple, banana, fig, pear
    QStringList marked;
    for (int r = 0; r < m.rowCount(); ++r) {
        for (int c = 0; c < m.columnCount(); ++c) {
            const QModelIndex i = m.index(r, c);
            EXPECT_EQ(i.data(DataSetTableModel::HintMarkRole).toBool(),
                      !i.data(Qt::ToolTipRole).toString().isEmpty());
            if (i.data(DataSetTableModel::HintMarkRole).toBool())
                marked << QString("%1,%2:%3").arg(r).arg(c).arg(i.data(Qt::ToolTipRole).toString());
        }
    }
    // Row id 14 is now shown row 1, and its memo is grid column 4. Row id 11, "pear", is row 3,
    // column 0.
    EXPECT_EQ(marked, QStringList({"1,4:check this", "3,0:origin"}));
}

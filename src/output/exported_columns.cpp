/*
 * Picks, in field order, the column indexes an export writes: visible fields that are not the row
 * identifier column.
 */
#include "output/exported_columns.h"

#include "core/memory_table.h"

namespace rowcrate
{

std::vector<int> exportedColumns(const MemoryTable &table)
{
    std::vector<int> cols;
    for (int c = 0; c < table.fieldCount(); ++c) {
        const FieldDef &f = table.field(c);
        if (f.visible && !isRowIdentifierField(f.name))
            cols.push_back(c);
    }
    return cols;
}

} // namespace rowcrate

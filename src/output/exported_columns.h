#pragma once

#include "core/row_identifier.h"

#include <vector>

namespace rowcrate
{

class MemoryTable;

/// The columns an export writes, in field order: visible fields only, and never
/// the row identifier column even when it is not marked hidden.
std::vector<int> exportedColumns(const MemoryTable &table);

} // namespace rowcrate

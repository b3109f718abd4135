#pragma once

#include <QLatin1StringView>

#include <vector>

namespace rowcrate
{

class MemoryTable;

/// Name of the hidden row identifier column of every displayed data set.
inline constexpr QLatin1StringView kRowIdentifierField{"SQLROWSUNIQUEIDENTIFIER"};

/// The columns an export writes, in field order: visible fields only, and never
/// the row identifier column even when it is not marked hidden.
std::vector<int> exportedColumns(const MemoryTable &table);

} // namespace rowcrate

#pragma once

#include "core/memory_table.h"

#include <QByteArray>

namespace rowcrate
{

/// Large-object cells: the fields whose content the image viewer shows (binary, picture, memo
/// and wide-memo types) and the bytes of one such cell.
class LargeObject
{
  public:
    static bool isLargeObjectType(FieldType type);
    /// The cell's content as bytes: binary fields as stored; memo text in the 8-bit code page
    /// when every character fits, else UTF-8; wide memos as UTF-16 little-endian without a
    /// byte-order mark. A NULL cell is empty.
    static QByteArray cellBytes(const MemoryTable &table, qsizetype row, int field);
};

} // namespace rowcrate

#pragma once

#include "core/memory_table.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace rowcrate
{

/// Order-keeping 64-bit keys of numbers, dates and times: comparing keys as unsigned integers
/// orders the values the way the grid sorts them, and equal keys are equal values. For floats
/// -0 and 0 are one value and every NaN is one value that sorts last.
struct ValueOrderKey {
    static constexpr uint64_t kSignBit = uint64_t(1) << 63;
    static constexpr uint64_t kNan = std::numeric_limits<uint64_t>::max();

    static uint64_t ofInt(qint64 v) { return uint64_t(v) ^ kSignBit; }
    static qint64 toInt(uint64_t key) { return qint64(key ^ kSignBit); }

    static uint64_t ofFloat(double v)
    {
        if (std::isnan(v))
            return kNan;
        const auto bits = std::bit_cast<uint64_t>(v == 0.0 ? 0.0 : v);
        return (bits & kSignBit) ? ~bits : bits | kSignBit;
    }
    static double toFloat(uint64_t key)
    {
        if (key == kNan)
            return std::numeric_limits<double>::quiet_NaN();
        return std::bit_cast<double>((key & kSignBit) ? key & ~kSignBit : ~key);
    }

    /// Whether a column's values have such keys (numbers, booleans, dates, times).
    static bool applies(FieldType type)
    {
        const StorageClass s = storageClass(type);
        return s == StorageClass::Int || s == StorageClass::Float || s == StorageClass::DateTime;
    }

    /// The key of a non-NULL cell of such a column.
    static uint64_t of(const MemoryTable &table, qsizetype row, int field, bool floats)
    {
        return floats ? ofFloat(table.floatValue(row, field)) : ofInt(table.intValue(row, field));
    }
};

} // namespace rowcrate

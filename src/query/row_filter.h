#pragma once

#include "core/memory_table.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace rowcrate
{

/**
 * Finds the rows of a table where any of some columns shows a text, ignoring case: the test
 * behind the grid's find-and-filter bar. A cell matches when its display text
 * (MemoryTable::displayText()) contains the text; NULL never matches.
 *
 * Built for a million rows: text cells are searched in place, integers are formatted into a
 * stack buffer, and columns whose display texts cannot hold one of the text's characters (a
 * date cannot hold a letter) are skipped without reading a cell. GUI-free.
 */
class RowFilter
{
  public:
    /// Rows tested between two calls of a cancel check.
    static constexpr size_t kCancelCheckRows = 16384;

    /// One entry per stored row: true where a cell of `fields` contains `text`. An empty text
    /// matches every row. With `within`, rows outside it are not tested and do not match
    /// (narrowing an earlier result when the text grew). The table is only read, so the test
    /// may run on another thread while nothing changes the table; `cancelled`, asked every
    /// kCancelCheckRows rows, stops it with an empty result.
    static std::vector<bool> match(const MemoryTable &table, const std::vector<int> &fields,
                                   QStringView text, const std::vector<bool> *within = nullptr,
                                   const std::function<bool()> &cancelled = {});

    /// match() in place: clears, in row order, the entries of `candidates` (one per stored row;
    /// any other size starts from every row) whose row does not match. False when `cancelled`
    /// stopped it; the rows not reached keep their entry, so `candidates` still holds every
    /// matching row and a search for a longer text may go on from it.
    static bool narrow(const MemoryTable &table, const std::vector<int> &fields, QStringView text,
                       std::vector<bool> &candidates, const std::function<bool()> &cancelled = {});

    /// Whether `haystack` contains `needle` ignoring case, as QStringView::contains() with
    /// Qt::CaseInsensitive decides; `needle` must be given folded (QString::toCaseFolded()).
    static bool containsFolded(QStringView haystack, QStringView foldedNeedle);
};

} // namespace rowcrate

#pragma once

#include "core/memory_table.h"

#include <QString>

#include <vector>

namespace rowcrate
{

/**
 * Selected cells of a grid as tab-separated text, the way spreadsheets paste it: one line per
 * row that has a selected cell, in display order; one column per on-screen column that has one,
 * in on-screen order; cells inside that frame but not selected stay empty. Every line ends with
 * a line feed. A value holding a tab, a line break or a leading quote is quoted, inner quotes
 * doubled; NULL is empty.
 *
 * Rows are display positions of the table (so a filtered or sorted table gives its own rows in
 * its own order), columns are on-screen positions mapped to fields through `fields`.
 */
class SelectionText
{
  public:
    /// Selected cells: display positions top..bottom, on-screen columns left..right (inclusive).
    struct Block {
        qsizetype top = 0;
        qsizetype bottom = 0;
        int left = 0;
        int right = 0;
    };

    /// `fields`: the field shown at each on-screen column; `labels`: the caption of each
    /// on-screen column, written as the first line when `withHeaders` is set.
    static QString build(const MemoryTable &table, const std::vector<int> &fields,
                         const std::vector<Block> &blocks, bool withHeaders = false,
                         const QStringList &labels = {});
    /// A cell's text as a spreadsheet reads it back.
    static QString quoted(const QString &text);
};

} // namespace rowcrate

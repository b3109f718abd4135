/*
 * Builds spreadsheet-style tab-separated text from one or more rectangular selections. build()
 * drops out-of-range blocks, takes the union of their on-screen columns and merges their row
 * ranges into runs. It then writes one line per display position in those runs, with one cell per
 * collected column, and leaves cells that lie outside every block empty.
 */
#include "query/selection_text.h"

#include <algorithm>

namespace rowcrate
{

namespace
{

/// Sorted, merged intervals [first, last] of the blocks' rows.
std::vector<std::pair<qsizetype, qsizetype>> rowRuns(std::vector<SelectionText::Block> blocks)
{
    std::sort(blocks.begin(), blocks.end(),
              [](const auto &a, const auto &b) { return a.top < b.top; });
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    for (const SelectionText::Block &b : blocks) {
        // Touching or overlapping ranges merge: [0,2] and [3,5] become [0,5], while [0,2] and
        // [4,5] stay apart, so row 3 gets no line.
        if (!runs.empty() && b.top <= runs.back().second + 1)
            runs.back().second = std::max(runs.back().second, b.bottom);
        else
            runs.emplace_back(b.top, b.bottom);
    }
    return runs;
}

} // namespace

QString SelectionText::quoted(const QString &text)
{
    // An inner quote alone does not force quoting; a text "hi" with its quotes is written as
    // """hi""".
    const bool needsQuotes = text.startsWith(QLatin1Char('"')) ||
                             text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n')) ||
                             text.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString SelectionText::build(const MemoryTable &table, const std::vector<int> &fields,
                             const std::vector<Block> &blocks, bool withHeaders,
                             const QStringList &labels)
{
    std::vector<Block> valid;
    for (const Block &b : blocks) {
        // Inverted, negative or out-of-range blocks are dropped whole, not clipped.
        if (b.top <= b.bottom && b.left <= b.right && b.top >= 0 && b.left >= 0 &&
            b.bottom < table.rowCount() && b.right < static_cast<int>(fields.size()))
            valid.push_back(b);
    }
    if (valid.empty())
        return {};

    std::vector<int> columns;
    for (const Block &b : valid) {
        for (int c = b.left; c <= b.right; ++c)
            columns.push_back(c);
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());

    QString out;
    if (withHeaders) {
        QStringList captions;
        for (int c : columns)
            captions << quoted(labels.value(c));
        out += captions.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    // A single block selects every cell of its frame, so the per-cell search is skipped.
    const bool single = valid.size() == 1;
    for (const auto &[first, last] : rowRuns(valid)) {
        for (qsizetype pos = first; pos <= last; ++pos) {
            // Blocks use display positions; rowAt() maps each one to the stored row the values are
            // read from.
            const qsizetype row = table.rowAt(pos);
            for (size_t k = 0; k < columns.size(); ++k) {
                if (k > 0)
                    out += QLatin1Char('\t');
                const int c = columns[k];
                const bool selected =
                    single || std::any_of(valid.begin(), valid.end(), [&](const Block &b) {
                        return pos >= b.top && pos <= b.bottom && c >= b.left && c <= b.right;
                    });
                if (selected)
                    out += quoted(table.displayText(row, fields[static_cast<size_t>(c)]));
            }
            out += QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace rowcrate

/*
 * Reads and writes a column layout as INI text, with one section per property and one "Column<i>"
 * key per column. parse() walks the lines itself, tracks the current section and hands each known
 * key to assign(). assign() fills only optionals that are still empty, so the first value in the
 * text wins. toIni() writes every property for every column, using defaults for unset ones, and
 * writeFile() saves the result through a PendingFile.
 */
#include "query/column_layout.h"

#include "core/pending_file.h"

#include <QFile>

#include <array>

namespace rowcrate {

namespace {

enum Section { SortKind, Visible, Sorted, Positions, Sizes, SectionCount };

// The order of these names must match Section, which indexes this array both when parsing and when
// writing.
constexpr std::array<const char *, SectionCount> kSectionNames = {
    "Columns Sort Kind", "Visible Columns", "Sorted", "Positions", "Columns Sizes"};

constexpr int kDefaultWidth = 64;

int sectionIndex(QByteArrayView name)
{
    for (int s = 0; s < SectionCount; ++s) {
        if (name.compare(QByteArrayView(kSectionNames[s]), Qt::CaseInsensitive) == 0)
            return s;
    }
    return -1;
}

/// Column number of a "Column<i>" key (the name ignoring case, as INI readers do), or -1.
int columnNumber(QByteArrayView key)
{
    constexpr QByteArrayView prefix("Column");
    if (key.size() <= prefix.size()
        || key.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0)
        return -1;
    const QByteArrayView digits = key.sliced(prefix.size());
    // Only digits pass, so keys such as "Column-1" or "Column+1" are rejected before toInt could
    // read a sign.
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
    }
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : -1;
}

std::optional<int> toInt(QByteArrayView value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<bool> toFlag(QByteArrayView value)
{
    const auto n = toInt(value);
    // Any nonzero integer counts as true; text that is not an integer leaves the flag unset.
    return n ? std::optional<bool>(*n != 0) : std::nullopt;
}

void assign(ColumnLayout::Column &column, int section, QByteArrayView value)
{
    switch (section) {
    case SortKind:
        // Only the exact, case-sensitive "Ascending" sets ascending; any other value marks the
        // column as descending.
        if (!column.ascending)
            column.ascending = value == QByteArrayView("Ascending");
        break;
    case Visible:
        if (!column.visible)
            column.visible = toFlag(value);
        break;
    case Sorted:
        if (!column.sorted)
            column.sorted = toFlag(value);
        break;
    case Positions:
        if (!column.position)
            column.position = toInt(value);
        break;
    case Sizes:
        if (!column.width)
            column.width = toInt(value);
        break;
    }
}

} // namespace

ColumnLayout ColumnLayout::parse(QByteArrayView text, int columnCount)
{
    ColumnLayout layout;
    // A negative count gives no columns, and the range check below then drops every key.
    layout.columns.resize(static_cast<size_t>(std::max(columnCount, 0)));
    int section = -1;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // An unknown header, such as [Common], sets section to -1, so its keys are ignored
            // until the next known header.
            section = close > 0 ? sectionIndex(line.sliced(1, close - 1).trimmed()) : -1;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Lines before any known section, or with nothing before '=', are skipped.
        if (section < 0 || eq <= 0)
            continue;
        const int n = columnNumber(line.first(eq).trimmed());
        // Column numbers outside 0 to columnCount - 1 are dropped, so the vector never grows
        // beyond the count given.
        if (n < 0 || n >= columnCount)
            continue;
        assign(layout.columns[static_cast<size_t>(n)], section, line.sliced(eq + 1).trimmed());
    }
    return layout;
}

bool ColumnLayout::readFile(const QString &path, int columnCount, ColumnLayout &layout,
                            QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Any readable content parses; malformed lines are skipped rather than failing the read.
    layout = parse(file.readAll(), columnCount);
    return true;
}

QByteArray ColumnLayout::toIni() const
{
    QByteArray out;
    const auto line = [&out](const QByteArray &text) { out += text + "\r\n"; };
    const auto key = [](size_t i) { return "Column" + QByteArray::number(qulonglong(i)) + '='; };

    line("[Common]");
    // parse() never reads ColumnsCount; it takes the count from its caller.
    line("ColumnsCount=" + QByteArray::number(qulonglong(columns.size())));
    for (int s = 0; s < SectionCount; ++s) {
        line('[' + QByteArray(kSectionNames[s]) + ']');
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column &c = columns[i];
            QByteArray value;
            switch (s) {
            case SortKind:
                value = c.ascending.value_or(true) ? "Ascending" : "Descending";
                break;
            case Visible:
                value = c.visible.value_or(true) ? "1" : "0";
                break;
            case Sorted:
                value = c.sorted.value_or(false) ? "1" : "0";
                break;
            case Positions:
                // An unset position defaults to the column's own index, for example Column3=3.
                value = QByteArray::number(c.position.value_or(static_cast<int>(i)));
                break;
            case Sizes:
                value = QByteArray::number(c.width.value_or(kDefaultWidth));
                break;
            }
            line(key(i) + value);
        }
    }
    return out;
}

bool ColumnLayout::writeFile(const QString &path, QString *error) const
{
    PendingFile file(path);
    // Stops at the first failing step; without a commit the target file stays as it was.
    if (!file.open() || file.device()->write(toIni()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace rowcrate

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace rowcrate {

/// The saved column layout of one results grid, as a package stores it next
/// to each data set: per grid column (one per field, in field order, hidden
/// ones included) its sort direction, visibility, sorted mark, display
/// position and width in pixels.
///
/// Reading is tolerant: any key may be missing (the setting stays unset and
/// the grid keeps what it has) and only the keys of columns 0 to count - 1 of
/// the grid being restored are read. The count in [Common] is not trusted.
/// Writing produces ASCII INI text with CR LF line ends, every section and key
/// in a fixed order, so equal layouts give equal bytes.
class ColumnLayout
{
public:
    struct Column {
        std::optional<bool> ascending; ///< "Ascending", anything else is descending
        std::optional<bool> visible;
        std::optional<bool> sorted;
        std::optional<int> position; ///< display position among all grid columns
        std::optional<int> width;    ///< pixels
    };

    std::vector<Column> columns;

    /// Parses INI text for a grid of columnCount columns; unparsable values
    /// count as missing.
    static ColumnLayout parse(QByteArrayView text, int columnCount);
    /// Reads a layout file; false with an error text when it cannot be read.
    static bool readFile(const QString &path, int columnCount, ColumnLayout &layout,
                         QString *error);

    /// The INI text; unset values are written as the grid's defaults
    /// (ascending, visible, not sorted, the column's own index, width 64).
    QByteArray toIni() const;
    bool writeFile(const QString &path, QString *error) const;
};

} // namespace rowcrate

#pragma once

#include "output/report_settings.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QSizeF>
#include <QStringView>

#include <array>
#include <functional>
#include <vector>

namespace rowcrate
{

class ReportCrossTab;

/// Called now and then while a report is prepared or drawn; false cancels.
using ReportProgress = std::function<bool(qint64 done, qint64 total)>;

/// One printed page: a block of report rows and a block of columns of the cross-tab.
struct ReportPage {
    qsizetype firstRow = 0;
    qsizetype rowEnd = 0; ///< one past the last row
    int firstColumn = 0;
    int columnEnd = 0; ///< one past the last column
    bool hasTable() const { return rowEnd > firstRow && columnEnd > firstColumn; }
};

/**
 * Sizes and pages of the results report, in report pixels (1/96 inch). The page is A4 with
 * 10 mm margins on every side, landscape or portrait; the cross-tab starts at the top of the
 * printable area and a 6 mm page footer takes its bottom. Cells have 3-pixel gaps around
 * their text, one line each, no wider than the settings' maximum cell width; the column
 * headers are repeated on every page.
 *
 * prepare() measures every cell once (the slow part, with progress); paginate() then cuts the
 * table into pages for a page size, across first: each block of rows that fits a page prints
 * all its column blocks before the next block of rows. Pages are worked out when asked for,
 * so nothing per page is kept.
 */
class ReportLayout
{
  public:
    static constexpr qreal kPixelsPerInch = 96.0;
    static constexpr qreal kMarginMm = 10.0;
    static constexpr qreal kFooterHeightMm = 6.0;
    static constexpr qreal kFooterTextLeftMm = 2.0;
    static constexpr qreal kFooterTextWidthMm = 21.0;
    static constexpr qreal kFooterTextHeightMm = 5.0;
    static constexpr qreal kCellGap = 3.0;
    static constexpr qint32 kFrameColor = 12632256; ///< silver
    static constexpr int kProgressRows = 4096;
    /// From this many rows on, both halves of the table are looked at at once.
    static constexpr qsizetype kParallelRows = 32768;

    static qreal mm(qreal millimetres) { return millimetres * kPixelsPerInch / 25.4; }
    /// A4 in report pixels, landscape or portrait.
    static QSizeF a4(bool landscape);

    ReportLayout(const ReportCrossTab &crossTab, const ReportSettings &settings);

    /// Measures the columns; false when the progress callback cancelled.
    bool prepare(const ReportProgress &progress = {});
    /// Cuts the prepared table into pages of this size (report pixels).
    void paginate(QSizeF pageSize);

    const QFont &cellFont() const { return m_cellFont; }
    const QFont &footerFont() const { return m_footerFont; }
    QColor headerTextColor() const;
    QColor headerBackground() const;
    QColor cellTextColor() const;
    QColor cellBackground() const;

    qreal columnWidth(int column) const { return m_columnWidths[static_cast<size_t>(column)]; }
    /// Whether some text of the column is wider than the column and must be cut off.
    bool isColumnClipped(int column) const { return m_clipped[static_cast<size_t>(column)]; }
    qreal rowHeight() const { return m_rowHeight; }
    qreal headerHeight() const { return m_rowHeight; }
    QSizeF pageSize() const { return m_pageSize; }
    /// The printable area (page less margins) of every page.
    QRectF printableRect() const;
    /// Where the cross-tab may go: the printable area above the footer.
    QRectF tableRect() const;
    /// The page-number box of the footer.
    QRectF footerTextRect() const;

    int pageCount() const;
    ReportPage page(int index) const;
    qsizetype rowsPerPage() const { return m_rowsPerPage; }
    int columnBlockCount() const { return static_cast<int>(m_columnBlocks.size()); }

  private:
    /// No text is wider than this: without kerning a printable ASCII text is at most the sum of
    /// its characters' advances (tabs and line breaks are drawn as spaces); any other text at
    /// most its length times the widest character.
    class WidthBound
    {
      public:
        explicit WidthBound(const QFontMetricsF &metrics);
        qreal operator()(QStringView cell) const;

      private:
        std::array<qreal, 128> m_advance{};
        qreal m_widestChar;
    };
    /// Per column, the cells of some rows with the largest bounds (a heap, smallest first).
    struct TopBounds {
        static constexpr size_t kKept = 16;
        explicit TopBounds(int columns) : columns(static_cast<size_t>(columns)) {}
        std::vector<std::vector<std::pair<qreal, qsizetype>>> columns;
    };

    /// Widens `widest` (per column) to the texts of rows [begin, end), measuring only cells whose
    /// bound is above their column's width so far.
    bool measureRows(const QFontMetricsF &metrics, const WidthBound &bound, qsizetype begin,
                     qsizetype end, std::vector<qreal> &widest,
                     const ReportProgress &progress) const;
    bool measureInParallel(const QFontMetricsF &metrics, const WidthBound &bound,
                           std::vector<qreal> &widest, const ReportProgress &progress) const;
    void measureColumn(const QFontMetricsF &metrics, const WidthBound &bound, int column,
                       qreal &widest) const;
    bool keepLargestBounds(const WidthBound &bound, qsizetype begin, qsizetype end, TopBounds &kept,
                           const std::function<bool()> &goOn) const;

    const ReportCrossTab &m_crossTab;
    ReportSettings m_settings;
    QFont m_cellFont;
    QFont m_footerFont;
    std::vector<qreal> m_columnWidths;
    std::vector<bool> m_clipped;
    qreal m_rowHeight = 0;
    QSizeF m_pageSize;
    qsizetype m_rowsPerPage = 1;
    std::vector<std::pair<int, int>> m_columnBlocks; ///< [first, end) per block
};

} // namespace rowcrate

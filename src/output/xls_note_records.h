#pragma once

#include "output/workbook_writer.h"

#include <QByteArray>

#include <vector>

namespace rowcrate
{

/**
 * The BIFF8 records that carry cell comments (MS-XLS notes with their MS-ODRAW drawing).
 *
 * The globals get one drawing group (MSODRAWINGGROUP, before the shared strings) that counts
 * the drawings and reserves their shape numbers. Each sheet with comments gets, after its cell
 * records, a drawing whose shapes are the comment boxes: for every comment the shape's
 * MSODRAWING, its OBJ (a Note object), the MSODRAWING with its text box, the TXO with the text
 * in CONTINUE records; then one NOTE record per comment ties object, cell and author together.
 * Boxes are hidden until the mouse rests on the cell.
 */
class XlsNoteRecords
{
  public:
    /// Object numbers are 16-bit: the most comments one sheet can carry.
    static constexpr int kMaxCommentsPerSheet = 65535;

    /// Lays out the drawings of the sheets; commentCounts holds every sheet's count.
    explicit XlsNoteRecords(const std::vector<int> &commentCounts);

    /// The globals' drawing group; empty when no sheet has comments.
    QByteArray drawingGroup() const;
    /// The records of sheet `sheet` (0-based) for its comments; empty when it has none.
    QByteArray sheetRecords(int sheet, const std::vector<CellComment> &comments) const;

  private:
    struct Drawing {
        int sheet = 0;
        quint32 id = 0;         ///< 1-based drawing number
        quint32 firstShape = 0; ///< the group shape's number; the comments' follow
        quint32 shapes = 0;     ///< the group shape and one per comment
    };
    static constexpr quint32 kShapesPerCluster = 1024;

    std::vector<Drawing> m_drawings;
};

} // namespace rowcrate

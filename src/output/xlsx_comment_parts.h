#pragma once

#include "output/workbook_writer.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace rowcrate
{

/**
 * The parts of an .xlsx package that carry one sheet's cell comments: the comments part
 * (xl/commentsN.xml, where readers find the texts), the legacy drawing spreadsheet programs
 * show them with (xl/drawings/vmlDrawingN.vml, hidden boxes to the right of their cells) and
 * the sheet's relationships to both (rId1 the comments, rId2 the drawing, which the sheet
 * names in its legacyDrawing element).
 */
class XlsxCommentParts
{
  public:
    struct Part {
        QString name;
        QByteArray bytes;
    };

    /// The three parts of sheet `sheet` (0-based). Drawing shapes are numbered in blocks of
    /// 1024 per drawing; nextBlock is the first free block and moves past the ones used.
    static std::vector<Part> parts(int sheet, const std::vector<CellComment> &comments,
                                   int &nextBlock);
    /// Content-type entries for the sheets (0-based) that have comments: the VML default and
    /// one override per comments part. Empty when there are none.
    static QByteArray contentTypes(const std::vector<int> &sheetsWithComments);
    /// The element that goes after pageMargins in a sheet with comments.
    static QByteArray legacyDrawingElement() { return "<legacyDrawing r:id=\"rId2\"/>"; }
};

} // namespace rowcrate

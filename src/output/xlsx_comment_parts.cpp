/*
 * Produces the three package parts that carry one sheet's cell comments, and the content-type
 * entries for them, as UTF-8 byte arrays of fixed markup around escaped texts. parts names the
 * files after the 1-based sheet number. It hands out drawing shape ids in blocks of 1024 from a
 * counter that the caller keeps across sheets, so no two sheets share a block.
 */
#include "output/xlsx_comment_parts.h"

#include "output/xlsx_xml_text.h"

#include <algorithm>

namespace rowcrate
{

namespace
{

constexpr char XmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr int ShapesPerBlock = 1024;

QByteArray xmlText(QStringView text)
{
    QByteArray out;
    XlsxXmlText::append(out, text);
    return out;
}

// Converts 0-based coordinates to an A1 reference, with the column letters in bijective base 26.
// Example: col 27 gives c = 28, so 'B' is prepended; then c = 1 gives 'A', making "AB", and with
// row 4 the result is "AB5".
QByteArray cellReference(int row, int col)
{
    QByteArray letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(char('A' + (c - 1) % 26));
    return letters + QByteArray::number(row + 1);
}

// Every comment uses author 0, the single entry written from commentAuthor, and keeps its text as
// one run in 9-point Tahoma with spaces preserved.
QByteArray commentsPart(const std::vector<CellComment> &comments)
{
    QByteArray out(XmlDeclaration);
    out.append("<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
               "<authors><author>");
    out.append(xmlText(WorkbookWriter::commentAuthor()));
    out.append("</author></authors><commentList>");
    for (const CellComment &c : comments) {
        out.append("<comment ref=\"").append(cellReference(c.row, c.col));
        out.append("\" authorId=\"0\"><text><r><rPr><sz val=\"9\"/><rFont val=\"Tahoma\"/>"
                   "<family val=\"2\"/></rPr><t xml:space=\"preserve\">");
        out.append(xmlText(c.text)).append("</t></r></text></comment>");
    }
    out.append("</commentList></comments>");
    return out;
}

// The idmap lists every block reserved for this drawing, such as "3,4" for two blocks starting at
// 3.
QByteArray drawingPart(const std::vector<CellComment> &comments, int firstBlock, int blocks)
{
    QByteArray out("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                   "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                   "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
                   "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"");
    for (int b = 0; b < blocks; ++b)
        out.append(b > 0 ? "," : "").append(QByteArray::number(firstBlock + b));
    out.append("\"/></o:shapelayout>"
               "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
               "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/>"
               "<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>");
    // Block b owns the ids from b * 1024 on; the + 1 starts numbering at 1, so block 0 gives
    // _x0000_s1, _x0000_s2 and so on.
    qint64 shape = qint64(firstBlock) * ShapesPerBlock + 1;
    for (const CellComment &c : comments) {
        // A hidden box two columns wide and four rows high beside the cell.
        const int left = c.col + 1;
        const int top = std::max(0, c.row - 1);
        out.append("<v:shape id=\"_x0000_s").append(QByteArray::number(shape++));
        out.append("\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;"
                   "margin-top:1.5pt;width:108pt;height:59.25pt;z-index:1;visibility:hidden\" "
                   "fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/>"
                   "<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
                   "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\">"
                   "<div style=\"text-align:left\"></div></v:textbox>"
                   "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/>"
                   "<x:Anchor>");
        out.append(QByteArray::number(left)).append(", 15, ");
        out.append(QByteArray::number(top)).append(", 2, ");
        out.append(QByteArray::number(left + 2)).append(", 15, ");
        out.append(QByteArray::number(top + 4)).append(", 16</x:Anchor><x:AutoFill>False");
        // Row and Column name the 0-based cell the note belongs to, unlike the shifted anchor.
        out.append("</x:AutoFill><x:Row>").append(QByteArray::number(c.row));
        out.append("</x:Row><x:Column>").append(QByteArray::number(c.col));
        out.append("</x:Column></x:ClientData></v:shape>");
    }
    out.append("</xml>");
    return out;
}

// The ids are fixed: rId1 is the comments part and rId2 the drawing, which legacyDrawingElement
// refers to.
QByteArray sheetRelationships(int number)
{
    const QByteArray n = QByteArray::number(number);
    QByteArray out(XmlDeclaration);
    out.append("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
               "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats."
               "org/officeDocument/2006/relationships/comments\" Target=\"../comments");
    out.append(n).append(".xml\"/><Relationship Id=\"rId2\" Type=\"http://schemas."
                         "openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\" "
                         "Target=\"../drawings/vmlDrawing");
    out.append(n).append(".vml\"/></Relationships>");
    return out;
}

} // namespace

std::vector<XlsxCommentParts::Part>
XlsxCommentParts::parts(int sheet, const std::vector<CellComment> &comments, int &nextBlock)
{
    const int number = sheet + 1;
    // One block per 1024 comments and always at least one: 0 or 1,023 comments reserve one block,
    // while 1,024 reserve two.
    const int blocks = int((qint64(comments.size()) + ShapesPerBlock) / ShapesPerBlock);
    const int firstBlock = nextBlock;
    nextBlock += blocks;
    return {
        {QStringLiteral("xl/comments%1.xml").arg(number), commentsPart(comments)},
        {QStringLiteral("xl/drawings/vmlDrawing%1.vml").arg(number),
         drawingPart(comments, firstBlock, blocks)},
        {QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(number),
         sheetRelationships(number)},
    };
}

QByteArray XlsxCommentParts::contentTypes(const std::vector<int> &sheetsWithComments)
{
    if (sheetsWithComments.empty())
        return {};
    QByteArray out("<Default Extension=\"vml\" "
                   "ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>");
    // The drawings need no override, because the vml Default above covers their extension.
    for (const int sheet : sheetsWithComments) {
        out.append("<Override PartName=\"/xl/comments").append(QByteArray::number(sheet + 1));
        out.append(".xml\" ContentType=\"application/"
                   "vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>");
    }
    return out;
}

} // namespace rowcrate

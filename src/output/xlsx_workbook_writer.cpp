/*
 * Builds an .xlsx package in two phases. While cells arrive, beginCell and the put methods append
 * row XML to buffer_, and flushRows hands each full megabyte to the current sheet's
 * ParallelDeflater, which writes into that sheet's temporary file; beginSheet finishes the
 * previous sheet the same way. writeFile finishes the last sheet, reserves the target through
 * PendingFile and calls writeArchive, which builds the fixed package parts in memory and wraps
 * each sheet's head, deflated rows and tail in an XlsxSheetPart. libzip compresses and writes
 * every part on zip_close, reporting progress and asking whether to cancel. Sheet i of sheets() is
 * paired with rows_[i], the part sheet{i+1}.xml, relationship rId{i+1} and sheetId i+1.
 */
#include "output/xlsx_workbook_writer.h"

#include "core/number_text.h"
#include "core/parallel_deflater.h"
#include "core/pending_file.h"
#include "output/xlsx_comment_parts.h"
#include "output/xlsx_sheet_part.h"
#include "output/xlsx_xml_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace rowcrate
{

namespace
{

// Buffered row XML is deflated once it reaches this size (1 MiB); beginSheet reserves an eighth
// more, so the append that crosses the limit usually needs no reallocation.
constexpr qsizetype FlushBytes = qsizetype(1) << 20;

constexpr char XmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char MainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char RelationshipNamespace[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char PackageRelationshipNamespace[] =
    "http://schemas.openxmlformats.org/package/2006/relationships";

/// Index in cellXfs; 0 is the default format, then one per CellStyle in its order.
int styleIndex(CellStyle style)
{
    // The returned index must name an existing xf in styles(), so that part's cellXfs entries and
    // count have to grow with each CellStyle added.
    return 1 + static_cast<int>(style);
}

void appendInt(QByteArray &out, qint64 value)
{
    // 24 bytes hold any 64-bit value with its sign (at most 20 characters); to_chars returns the
    // end of what it wrote, which gives the length to append.
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr - text);
}

/// "A1", "XFD1048576": the column in letters, the row from 1.
void appendCellRef(QByteArray &out, int row, int col)
{
    // Three letters reach XFD, the last of MaxCols columns. The loop counts in base 26 with no
    // zero digit, collecting letters from the last one back: column index 27 gives c = 28 and
    // letter B, then c = 1 and letter A, so the reversed output is AB, and with row index 4 the
    // reference is AB5.
    char letters[4];
    int count = 0;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters[count++] = char('A' + (c - 1) % 26);
    while (count > 0)
        out.append(letters[--count]);
    appendInt(out, row + 1);
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

/// Column width in the file's unit for a width in characters of the default font: whole
/// pixels of a 7-pixel digit plus 5 pixels of padding, in 1/256 of a character.
double fileWidth(double chars)
{
    constexpr double DigitPixels = 7.0;
    constexpr double PaddingPixels = 5.0;
    // Below one character the padding is scaled too. Example: 10 characters give floor(70.5) + 5 =
    // 75 pixels, and 75 / 7 * 256 = 2742.86 truncates to 2742 / 256 = 10.7109375.
    const double pixels = chars < 1 ? std::floor(chars * (DigitPixels + PaddingPixels) + 0.5)
                                    : std::floor(chars * DigitPixels + 0.5) + PaddingPixels;
    return std::floor(pixels / DigitPixels * 256.0) / 256.0;
}

void appendDouble(QByteArray &out, double value)
{
    // formatDouble returns the length it wrote into text, which kMaxLength bounds.
    char text[NumberText::kMaxLength];
    out.append(text, NumberText::formatDouble(value, text));
}

QByteArray contentTypes(int sheetCount, const std::vector<int> &sheetsWithComments)
{
    QByteArray out(XmlDeclaration);
    out.append("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" "
               "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
               "<Override PartName=\"/docProps/core.xml\" "
               "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
               "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
    // Comment parts get their own overrides; the sheet numbers passed are 0-based positions in
    // sheets(), as writeArchive collects them.
    out.append(XlsxCommentParts::contentTypes(sheetsWithComments));
    // Part names count from 1 and must match the targets in workbookRelationships and the names
    // writeArchive adds, so sheet position 0 becomes sheet1.xml.
    for (int i = 1; i <= sheetCount; ++i) {
        out.append("<Override PartName=\"/xl/worksheets/sheet");
        appendInt(out, i);
        out.append(".xml\" ContentType=\"application/"
                   "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
    }
    out.append("</Types>");
    return out;
}

QByteArray packageRelationships()
{
    QByteArray out(XmlDeclaration);
    out.append("<Relationships xmlns=\"").append(PackageRelationshipNamespace).append("\">");
    // These identifiers belong to the package relationships part alone and need not agree with
    // those in workbook.xml.rels.
    out.append("<Relationship Id=\"rId1\" Type=\"").append(RelationshipNamespace);
    out.append("/officeDocument\" Target=\"xl/workbook.xml\"/>");
    out.append("<Relationship Id=\"rId2\" Type=\"").append(PackageRelationshipNamespace);
    out.append("/metadata/core-properties\" Target=\"docProps/core.xml\"/>");
    out.append("<Relationship Id=\"rId3\" Type=\"").append(RelationshipNamespace);
    out.append("/extended-properties\" Target=\"docProps/app.xml\"/>");
    out.append("</Relationships>");
    return out;
}

QByteArray appProperties()
{
    QByteArray out(XmlDeclaration);
    out.append("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "extended-properties\"><Application>Rowcrate</Application></Properties>");
    return out;
}

QByteArray coreProperties()
{
    // Created and modified both get the save time in UTC, in the W3CDTF form the xsi:type
    // declares, to whole seconds.
    const QByteArray now =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
    QByteArray out(XmlDeclaration);
    out.append("<cp:coreProperties "
               "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
               "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
               "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
               "<dc:creator></dc:creator>");
    out.append("<dcterms:created xsi:type=\"dcterms:W3CDTF\">").append(now);
    out.append("</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">").append(now);
    out.append("</dcterms:modified></cp:coreProperties>");
    return out;
}

QByteArray workbookXml(const QStringList &sheetNames)
{
    QByteArray out(XmlDeclaration);
    out.append("<workbook xmlns=\"").append(MainNamespace);
    out.append("\" xmlns:r=\"").append(RelationshipNamespace).append("\">");
    out.append("<bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" "
               "windowHeight=\"9660\"/></bookViews><sheets>");
    // Sheet i gets sheetId i + 1 and r:id rId{i+1}, which workbookRelationships points at
    // worksheets/sheet{i+1}.xml; names are escaped like cell text, quotes included, since they sit
    // in an attribute.
    for (qsizetype i = 0; i < sheetNames.size(); ++i) {
        out.append("<sheet name=\"");
        XlsxXmlText::append(out, sheetNames[i]);
        out.append("\" sheetId=\"");
        appendInt(out, i + 1);
        out.append("\" r:id=\"rId");
        appendInt(out, i + 1);
        out.append("\"/>");
    }
    out.append("</sheets></workbook>");
    return out;
}

QByteArray workbookRelationships(int sheetCount)
{
    QByteArray out(XmlDeclaration);
    out.append("<Relationships xmlns=\"").append(PackageRelationshipNamespace).append("\">");
    // The loop runs one past the sheets: rId1 to rIdN are the sheets and rId{N+1} is the styles
    // part. With two sheets, rId1 and rId2 name sheet1.xml and sheet2.xml, and rId3 names
    // styles.xml.
    for (int i = 1; i <= sheetCount + 1; ++i) {
        out.append("<Relationship Id=\"rId");
        appendInt(out, i);
        out.append("\" Type=\"").append(RelationshipNamespace);
        if (i <= sheetCount) {
            out.append("/worksheet\" Target=\"worksheets/sheet");
            appendInt(out, i);
            out.append(".xml\"/>");
        } else {
            out.append("/styles\" Target=\"styles.xml\"/>");
        }
    }
    out.append("</Relationships>");
    return out;
}

/// Cell formats in the order of CellStyle after the default one; 10-point Arial throughout.
QByteArray styles()
{
    QByteArray out(XmlDeclaration);
    out.append("<styleSheet xmlns=\"").append(MainNamespace).append("\">");
    // numFmtId 164 and up are custom formats, which the date and time xfs use; fontId 1 is the
    // bold font, and the second xf repeats the default. Cells' s attributes index the cellXfs
    // list, so its order has to follow styleIndex and its count has to match its entries.
    out.append("<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
               "<numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/>"
               "<numFmt numFmtId=\"166\" formatCode=\"yyyy-mm-dd hh:mm:ss.000\"/></numFmts>"
               "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/>"
               "<family val=\"2\"/></font><font><b/><sz val=\"10\"/><name val=\"Arial\"/>"
               "<family val=\"2\"/></font></fonts>"
               "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill>"
               "<patternFill patternType=\"gray125\"/></fill></fills>"
               "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
               "</border></borders>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
               "borderId=\"0\"/></cellStyleXfs>"
               "<cellXfs count=\"6\">"
               "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
               "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
               "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
               "applyFont=\"1\"/>"
               "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
               "applyNumberFormat=\"1\"/>"
               "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
               "applyNumberFormat=\"1\"/>"
               "<xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
               "applyNumberFormat=\"1\"/></cellXfs>"
               "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
               "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\" "
               "defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/>"
               "</styleSheet>");
    return out;
}

constexpr char SheetTail[] = "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
                             "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>";

/// The tail of a sheet part; a sheet with comments names its drawing of them.
QByteArray sheetTail(bool withComments)
{
    QByteArray tail(SheetTail);
    // The drawing element is inserted just before the closing </worksheet>, after pageMargins; the
    // subtracted length is that closing tag's, without the literal's terminating NUL.
    if (withComments)
        tail.insert(tail.size() - int(sizeof "</worksheet>" - 1),
                    XlsxCommentParts::legacyDrawingElement());
    return tail;
}

} // namespace

QByteArray XlsxWorkbookWriter::sheetHead(int index) const
{
    // Called at save time, after every row is written, since the extent and column widths are only
    // final then.
    const Sheet &sheet = sheets()[size_t(index)];
    const bool selected = index == 0;
    QByteArray out(XmlDeclaration);
    out.append("<worksheet xmlns=\"").append(MainNamespace);
    out.append("\" xmlns:r=\"").append(RelationshipNamespace).append("\"><dimension ref=\"");
    // A negative firstRow marks a sheet with no cells, which still gets the extent A1; a single
    // cell is written as one reference such as B3, anything larger as a range such as A1:D20.
    if (sheet.firstRow < 0) {
        out.append("A1");
    } else {
        appendCellRef(out, sheet.firstRow, sheet.firstCol);
        if (sheet.lastRow != sheet.firstRow || sheet.lastCol != sheet.firstCol) {
            out.append(':');
            appendCellRef(out, sheet.lastRow, sheet.lastCol);
        }
    }
    // Only the first sheet is marked as the selected tab.
    out.append(selected ? "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
                        : "\"/><sheetViews><sheetView workbookViewId=\"0\"/>");
    out.append("</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>");
    // Collected apart so that <cols> is left out when no column has a positive width; each column
    // gets its own element with min and max both set to its 1-based number.
    QByteArray columns;
    for (int col = 0; col < sheet.columnCount(); ++col) {
        const double width = sheet.columnWidth(col);
        if (width <= 0)
            continue;
        columns.append("<col min=\"");
        appendInt(columns, col + 1);
        columns.append("\" max=\"");
        appendInt(columns, col + 1);
        columns.append("\" width=\"");
        // Widths above MaxColumnWidth are capped before conversion to the file unit.
        appendDouble(columns, fileWidth(std::min(width, MaxColumnWidth)));
        columns.append("\" customWidth=\"1\"/>");
    }
    if (!columns.isEmpty())
        out.append("<cols>").append(columns).append("</cols>");
    out.append("<sheetData>");
    return out;
}

struct XlsxWorkbookWriter::SheetRows {
    // Each sheet gets its own temporary file; QTemporaryFile replaces the XXXXXX with a unique
    // part when it opens.
    QTemporaryFile file{QDir::tempPath() + QStringLiteral("/rowcrate-xlsx-XXXXXX.deflate")};
    std::unique_ptr<ParallelDeflater> deflater; ///< while the sheet takes rows
    ParallelDeflater::Result deflated;          ///< once it is finished
};

XlsxWorkbookWriter::XlsxWorkbookWriter() = default;

XlsxWorkbookWriter::~XlsxWorkbookWriter() = default;

bool XlsxWorkbookWriter::beginSheet(const QString &name)
{
    (void)name; // the names go into the workbook part when it is saved
    // A previous sheet is finished first (its open row closed, the rest of buffer_ deflated, its
    // stream ended) before buffer_ is reused for this one.
    if (!rows_.empty() && !flushRows(true))
        return false;
    auto rows = std::make_unique<SheetRows>();
    if (!rows->file.open())
        return fail(
            QStringLiteral("Cannot create a temporary file: %1").arg(rows->file.errorString()));
    // The deflater writes into rows->file; since file is declared before deflater in SheetRows, it
    // is destroyed after it.
    rows->deflater = std::make_unique<ParallelDeflater>(rows->file, XlsxSheetPart::kLevel);
    rows_.push_back(std::move(rows));
    buffer_.resize(0);
    buffer_.reserve(FlushBytes + FlushBytes / 8);
    // No row is open yet, so the sheet's first cell always starts a row element.
    openRow_ = -1;
    return true;
}

// Leaves the <c start tag open: each put method closes it, with > before content or with /> for a
// blank cell.
void XlsxWorkbookWriter::beginCell(int row, int col, CellStyle style)
{
    // A row element is closed and a new one opened whenever the row differs from the previous
    // cell's, so a row's cells have to arrive together; openCol_ returns to -1 so that a cell at
    // column 0 of the new row needs no reference.
    if (row != openRow_) {
        if (openRow_ >= 0)
            buffer_.append("</row>");
        buffer_.append("<row r=\"");
        appendInt(buffer_, row + 1);
        buffer_.append("\">");
        openRow_ = row;
        openCol_ = -1;
    }
    // A cell right after the previous one goes without its reference (readers count it on):
    // references, a new number in every cell, cost more than half the deflating and the size.
    if (col == openCol_ + 1) {
        buffer_.append("<c");
    } else {
        // A gap, or a row's first cell not at column 0, needs the reference: in row index 4, cells
        // at columns 0, 1 and 3 come out as <c, <c and <c r="D5".
        buffer_.append("<c r=\"");
        appendCellRef(buffer_, row, col);
        buffer_.append('"');
    }
    // Kept even after a cell with a reference, so the cell next to it can again go without one.
    openCol_ = col;
    // The plain look is the default format's, which needs no index.
    if (style != CellStyle::Normal) {
        buffer_.append(" s=\"");
        appendInt(buffer_, styleIndex(style));
        buffer_.append('"');
    }
}

// With last false a call deflates only once buffer_ reaches FlushBytes; with last true it also
// closes the open row, deflates whatever is left and ends the sheet's stream. Either way it acts
// on the most recently begun sheet.
bool XlsxWorkbookWriter::flushRows(bool last)
{
    if (last && openRow_ >= 0) {
        buffer_.append("</row>");
        openRow_ = -1;
    }
    if (!last && buffer_.size() < FlushBytes)
        return true;
    SheetRows &rows = *rows_.back();
    // A finished sheet has no deflater, so a further final flush does nothing more.
    if (!rows.deflater)
        return true;
    if (!rows.deflater->write(buffer_))
        return fail(
            QStringLiteral("Cannot write a temporary file: %1").arg(rows.deflater->errorText()));
    // Cleared only after the deflater has taken the bytes.
    buffer_.resize(0);
    if (!last)
        return true;
    // Not the stream's end: the tail is deflated after it and joined on.
    rows.deflated = rows.deflater->finish(false);
    // Dropping the deflater marks the sheet finished; deflated is what writeArchive later hands to
    // XlsxSheetPart.
    rows.deflater.reset();
    // The file is flushed so the deflated bytes are in it when the sheet part opens it by name at
    // save time; the message takes the deflater's text when finishing failed and the file's
    // otherwise.
    if (!rows.deflated.ok || !rows.file.flush())
        return fail(QStringLiteral("Cannot write a temporary file: %1")
                        .arg(rows.deflated.ok ? rows.file.errorString() : rows.deflated.errorText));
    return true;
}

bool XlsxWorkbookWriter::putNumber(int row, int col, double value, CellStyle style)
{
    beginCell(row, col, style);
    // > closes the start tag beginCell left open; with no t attribute the value is read as a
    // number.
    buffer_.append("><v>");
    appendDouble(buffer_, value);
    buffer_.append("</v></c>");
    // Each put ends with a conditional flush, so buffer_ passes FlushBytes by at most one cell
    // before it is deflated.
    return flushRows(false);
}

bool XlsxWorkbookWriter::putText(int row, int col, QStringView text, CellStyle style)
{
    // An empty text becomes a blank cell that keeps only its style.
    if (text.isEmpty())
        return putBlank(row, col, style);
    beginCell(row, col, style);
    // Leading and trailing white space in element text can be dropped by readers unless xml:space
    // is preserve, so texts starting or ending with a space, tab, LF or CR ask for it.
    const bool keepSpaces = isSpace(text.front()) || isSpace(text.back());
    buffer_.append(keepSpaces ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                              : " t=\"inlineStr\"><is><t>");
    XlsxXmlText::append(buffer_, text);
    buffer_.append("</t></is></c>");
    return flushRows(false);
}

bool XlsxWorkbookWriter::putBlank(int row, int col, CellStyle style)
{
    beginCell(row, col, style);
    buffer_.append("/>");
    return flushRows(false);
}

bool XlsxWorkbookWriter::writeFile(const QString &path)
{
    // Ends the last sheet's stream before any part is built.
    if (!flushRows(true))
        return false;
    // libzip writes beside the reserved file and renames over it; the pending file then
    // replaces the target.
    PendingFile target(path);
    if (!target.reserve())
        return fail(target.errorString());
    // The archive goes to the reserved path, and commit is reached only after writeArchive
    // succeeds.
    if (!writeArchive(target.path()))
        return false;
    if (!target.commit())
        return fail(target.errorString());
    return true;
}

bool XlsxWorkbookWriter::writeArchive(const QString &archivePath)
{
    int openError = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!archive)
        return fail(QStringLiteral("Cannot create the workbook: error %1").arg(openError));
    // Reads libzip's message before zip_discard frees the archive, then reports the failure; every
    // error after a successful open either goes through here or discards the archive itself.
    const auto failed = [&](const QString &what) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        return fail(QStringLiteral("%1: %2").arg(what, reason));
    };

    QStringList names;
    std::vector<int> withComments;
    // withComments takes each sheet's 0-based position before its name is appended, so the
    // positions index sheets(), names and rows_ alike.
    for (const Sheet &sheet : sheets()) {
        if (!sheet.comments.empty())
            withComments.push_back(int(names.size()));
        names.append(sheet.name);
    }
    const int count = int(names.size());
    // The sources only point at these bytes and parts: they must live until the archive closes.
    std::vector<std::pair<QString, QByteArray>> parts = {
        {QStringLiteral("[Content_Types].xml"), contentTypes(count, withComments)},
        {QStringLiteral("_rels/.rels"), packageRelationships()},
        {QStringLiteral("docProps/app.xml"), appProperties()},
        {QStringLiteral("docProps/core.xml"), coreProperties()},
        {QStringLiteral("xl/workbook.xml"), workbookXml(names)},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationships(count)},
        {QStringLiteral("xl/styles.xml"), styles()},
    };
    int nextShapeBlock = 1;
    for (const int sheet : withComments) {
        for (XlsxCommentParts::Part &part :
             XlsxCommentParts::parts(sheet, sheets()[size_t(sheet)].comments, nextShapeBlock))
            parts.emplace_back(std::move(part.name), std::move(part.bytes));
    }
    std::vector<std::unique_ptr<XlsxSheetPart>> sheetParts;
    // On success the archive owns the source; when zip_file_add fails the source is still the
    // caller's and is freed here. A null source also counts as a failure.
    const auto add = [&](const QString &name, zip_source_t *source) {
        if (!source)
            return false;
        const zip_int64_t index =
            zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        // The same date on every entry (1980-01-01), so equal workbooks give equal files.
        return zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) == 0 &&
               zip_file_set_dostime(archive, zip_uint64_t(index), 0, 0x21, 0) == 0;
    };
    for (const auto &[name, bytes] : parts) {
        if (!add(name,
                 zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0)))
            return failed(QStringLiteral("Cannot add %1 to the workbook").arg(name));
    }
    // rows_ is indexed by sheet position, one SheetRows per sheet in the order of sheets(); each
    // head is built now, with the sheet's final extent and widths.
    for (int i = 0; i < count; ++i) {
        const SheetRows &rows = *rows_[size_t(i)];
        // Each XlsxSheetPart stays in sheetParts until this function returns, which is after
        // zip_close has read its source.
        sheetParts.push_back(
            std::make_unique<XlsxSheetPart>(sheetHead(i), rows.file.fileName(), rows.deflated,
                                            sheetTail(!sheets()[size_t(i)].comments.empty())));
        const QString name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
        // A part that could not be built discards the archive and reports its own message rather
        // than libzip's.
        if (!sheetParts.back()->isOk()) {
            zip_discard(archive);
            return fail(
                QStringLiteral("Cannot add %1 to the workbook: compressing failed").arg(name));
        }
        if (!add(name, sheetParts.back()->source(archive)))
            return failed(QStringLiteral("Cannot add %1 to the workbook").arg(name));
    }
    // Deflating a large sheet takes a while: the progress hears it and may stop it.
    zip_register_progress_callback_with_state(
        archive, 0.002,
        [](zip_t *, double done, void *state) {
            static_cast<XlsxWorkbookWriter *>(state)->reportSave(done);
        },
        nullptr, this);
    // A nonzero return makes libzip stop zip_close.
    zip_register_cancel_callback_with_state(
        archive,
        [](zip_t *, void *state) {
            return static_cast<XlsxWorkbookWriter *>(state)->saveCancelled() ? 1 : 0;
        },
        nullptr, this);
    // All compressing and writing happens here. A failed close leaves the archive open, so both
    // paths discard it; saveCancelled tells a cancel apart from a write error.
    if (zip_close(archive) != 0) {
        if (saveCancelled()) {
            zip_discard(archive);
            return fail(QStringLiteral("The workbook was not written: cancelled"));
        }
        return failed(QStringLiteral("Cannot write the workbook"));
    }
    return true;
}

} // namespace rowcrate

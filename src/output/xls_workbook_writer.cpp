/*
 * Builds a BIFF8 workbook stream and writes it into a compound file as the stream "Workbook". The
 * put methods encode each cell record at once into cells_ and count its bytes for the current
 * sheet. spoolIfFull moves that buffer to a temporary file whenever it reaches the threshold.
 * writeStream first measures the globals and every sheet to find each sheet's offset. It then
 * writes the globals, the shared strings and the sheets, reading the cell bytes back from the
 * spool first and then from memory.
 */
#include "output/xls_workbook_writer.h"

#include "core/pending_file.h"
#include "output/compound_file_writer.h"
#include "output/xls_bytes.h"
#include "output/xls_note_records.h"

#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>

namespace rowcrate
{

namespace
{

// Record types of MS-XLS.
constexpr quint16 RecordBof = 0x0809;
constexpr quint16 RecordEof = 0x000A;
constexpr quint16 RecordCodePage = 0x0042;
constexpr quint16 RecordWindow1 = 0x003D;
constexpr quint16 RecordDate1904 = 0x0022;
constexpr quint16 RecordFont = 0x0031;
constexpr quint16 RecordFormat = 0x041E;
constexpr quint16 RecordXf = 0x00E0;
constexpr quint16 RecordStyle = 0x0293;
constexpr quint16 RecordBoundSheet = 0x0085;
constexpr quint16 RecordColInfo = 0x007D;
constexpr quint16 RecordDimensions = 0x0200;
constexpr quint16 RecordNumber = 0x0203;
constexpr quint16 RecordLabelSst = 0x00FD;
constexpr quint16 RecordBlank = 0x0201;
constexpr quint16 RecordWindow2 = 0x023E;

constexpr quint16 BofGlobals = 0x0005;
constexpr quint16 BofWorksheet = 0x0010;
constexpr int RecordHeader = 4;
constexpr int BofSize = RecordHeader + 16;
constexpr int EofSize = RecordHeader;
constexpr int ColInfoSize = RecordHeader + 12;
constexpr int DimensionsSize = RecordHeader + 14;
constexpr int Window2Size = RecordHeader + 18;

constexpr quint16 FontHeightTwips = 200; // 10 points
constexpr quint16 WeightNormal = 400;
constexpr quint16 WeightBold = 700;
constexpr quint16 FirstCustomFormat = 164;
constexpr int StyleXfCount = 15;

// Cell XFs follow the 15 style XFs, in the order of CellStyle.
quint16 xfIndex(CellStyle style)
{
    switch (style) {
    case CellStyle::Normal:
        return StyleXfCount;
    case CellStyle::Header:
        return StyleXfCount + 1;
    case CellStyle::Date:
        return StyleXfCount + 2;
    case CellStyle::DateTime:
        return StyleXfCount + 3;
    case CellStyle::DateTimeMsecs:
        return StyleXfCount + 4;
    }
    return StyleXfCount;
}

// A record is a 4-byte header, type then body length in 16 bits, followed by the body, so a body
// must stay below 65,536 bytes.
void appendRecord(QByteArray &out, quint16 type, const QByteArray &body)
{
    XlsBytes header;
    header.u16(type).u16(quint16(body.size()));
    out += header.data;
    out += body;
}

QByteArray bofBody(quint16 kind)
{
    // BIFF8, build and year of the version that wrote the file, lowest BIFF version 6.
    return XlsBytes().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(6).data;
}

QByteArray fontBody(quint16 weight)
{
    XlsBytes b;
    // Bit 0 of the options repeats "bold" for readers that look there instead of at the weight.
    b.u16(FontHeightTwips)
        .u16(weight == WeightBold ? 1 : 0)
        .u16(0x7FFF)
        .u16(weight)
        .u16(0)
        .u8(0)
        .u8(0)
        .u8(0)
        .u8(0);
    b.u8(5).chars(QStringLiteral("Arial"));
    return b.data;
}

QByteArray formatBody(quint16 index, const QString &code)
{
    return XlsBytes().u16(index).u16(quint16(code.size())).chars(code).data;
}

// 20-byte XF: font, number format, protection and parent, alignment, attribute flags, borders
// (none) and the default pattern colours.
QByteArray xfBody(quint16 font, quint16 format, bool style, quint8 usedAttributes)
{
    XlsBytes b;
    b.u16(font).u16(format);
    b.u16(style ? 0xFFF5 : 0x0001);            // locked; a style has no parent, a cell has style 0
    b.u8(0x20).u8(0).u8(0).u8(usedAttributes); // bottom-aligned
    b.u32(0).u32(0).u16(0x20C0);
    return b.data;
}

// writeStream calls this once with offset 0 just to measure the record, since the length does not
// depend on the offset; the name's length takes one byte.
QByteArray boundSheetBody(quint32 offset, const QString &name)
{
    return XlsBytes().u32(offset).u8(0).u8(0).u8(quint8(name.size())).chars(name).data;
}

// Fills the 10 bytes that every cell record starts with: type, body length, row, column and XF
// index; callers put their value from byte 10 on.
void appendCellHeader(char *out, quint16 type, quint16 length, int row, int col, CellStyle style)
{
    qToLittleEndian(type, out);
    qToLittleEndian(length, out + 2);
    qToLittleEndian(quint16(row), out + 4);
    qToLittleEndian(quint16(col), out + 6);
    qToLittleEndian(xfIndex(style), out + 8);
}

} // namespace

XlsWorkbookWriter::XlsWorkbookWriter(qsizetype spoolThreshold) : spoolThreshold_(spoolThreshold) {}

XlsWorkbookWriter::~XlsWorkbookWriter() = default;

int XlsWorkbookWriter::maxCommentsPerSheet() const
{
    return XlsNoteRecords::kMaxCommentsPerSheet;
}

// Opens a byte counter for the new sheet; the put methods add to the last counter, so this must
// come before the sheet's first cell.
bool XlsWorkbookWriter::beginSheet(const QString &)
{
    cellBytes_.push_back(0);
    return true;
}

// Once the buffer reaches the threshold, all of it goes to the end of the temporary file, which is
// created on first use, so the file holds the records that came before those in cells_. With the
// default 8 MiB and number records of 18 bytes, the 466,034th record (8,388,612 bytes) triggers
// the first move.
bool XlsWorkbookWriter::spoolIfFull()
{
    if (cells_.size() < spoolThreshold_)
        return true;
    if (!spool_) {
        spool_ = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                  QStringLiteral("/rowcrate-xls-XXXXXX.tmp"));
        if (!spool_->open())
            return fail(
                QStringLiteral("Cannot create a temporary file: %1").arg(spool_->errorString()));
    }
    if (spool_->write(cells_) != cells_.size())
        return fail(
            QStringLiteral("Cannot write the temporary file: %1").arg(spool_->errorString()));
    spooled_ += quint64(cells_.size());
    cells_.resize(0);
    return true;
}

bool XlsWorkbookWriter::putNumber(int row, int col, double value, CellStyle style)
{
    // Once set, globalsHead adds the milliseconds format and its cell XF.
    msecsUsed_ = msecsUsed_ || style == CellStyle::DateTimeMsecs;
    char record[RecordHeader + 14];
    appendCellHeader(record, RecordNumber, 14, row, col, style);
    // The double's IEEE 754 bits, little-endian, fill bytes 10 to 17.
    qToLittleEndian(std::bit_cast<quint64>(value), record + 10);
    cells_.append(record, sizeof record);
    cellBytes_.back() += sizeof record;
    return spoolIfFull();
}

bool XlsWorkbookWriter::putText(int row, int col, QStringView text, CellStyle style)
{
    char record[RecordHeader + 10];
    appendCellHeader(record, RecordLabelSst, 10, row, col, style);
    // Bytes 10 to 13 take what strings_.add returns for the text, which goes into the shared
    // string table written with the globals.
    qToLittleEndian(strings_.add(text), record + 10);
    cells_.append(record, sizeof record);
    cellBytes_.back() += sizeof record;
    return spoolIfFull();
}

bool XlsWorkbookWriter::putBlank(int row, int col, CellStyle style)
{
    char record[RecordHeader + 6];
    appendCellHeader(record, RecordBlank, 6, row, col, style);
    cells_.append(record, sizeof record);
    cellBytes_.back() += sizeof record;
    return spoolIfFull();
}

// writeStream calls this only after all cells are in, because msecsUsed_ changes the content and
// the length fixes where the string table and every sheet start. XF positions here must stay in
// step with xfIndex.
QByteArray XlsWorkbookWriter::globalsHead() const
{
    QByteArray out;
    appendRecord(out, RecordBof, bofBody(BofGlobals));
    appendRecord(out, RecordCodePage, XlsBytes().u16(1200).data); // texts are UTF-16
    // Window position and size in twips, scroll bars and tabs shown, first sheet active.
    appendRecord(out, RecordWindow1,
                 XlsBytes()
                     .u16(0)
                     .u16(0)
                     .u16(0x4000)
                     .u16(0x2000)
                     .u16(0x0038)
                     .u16(0)
                     .u16(0)
                     .u16(1)
                     .u16(600)
                     .data);
    // Value 0 selects the 1900 date system.
    appendRecord(out, RecordDate1904, XlsBytes().u16(0).data);
    // Font index 4 does not exist in BIFF, so the fifth record is font 5. Font 1 is the bold one.
    const quint16 weights[] = {WeightNormal, WeightBold, WeightNormal, WeightNormal, WeightNormal};
    for (quint16 weight : weights)
        appendRecord(out, RecordFont, fontBody(weight));
    appendRecord(out, RecordFormat, formatBody(FirstCustomFormat, QStringLiteral("yyyy-mm-dd")));
    appendRecord(out, RecordFormat,
                 formatBody(FirstCustomFormat + 1, QStringLiteral("yyyy-mm-dd hh:mm:ss")));
    // Only a workbook with milliseconds gets their format, so every other one stays as it was.
    if (msecsUsed_)
        appendRecord(out, RecordFormat,
                     formatBody(FirstCustomFormat + 2, QStringLiteral("yyyy-mm-dd hh:mm:ss.000")));
    // One style XF and then 14 more, so the cell XFs start at 15 as xfIndex expects; the header
    // cell XF uses font 1, and the date XFs use the custom formats.
    appendRecord(out, RecordXf, xfBody(0, 0, true, 0x00));
    for (int i = 1; i < StyleXfCount; ++i)
        appendRecord(out, RecordXf, xfBody(0, 0, true, 0xF4));
    // Cell XFs mark every attribute as their own so that no reader falls back to the style's.
    appendRecord(out, RecordXf, xfBody(0, 0, false, 0xFC));
    appendRecord(out, RecordXf, xfBody(1, 0, false, 0xFC));
    appendRecord(out, RecordXf, xfBody(0, FirstCustomFormat, false, 0xFC));
    appendRecord(out, RecordXf, xfBody(0, FirstCustomFormat + 1, false, 0xFC));
    if (msecsUsed_)
        appendRecord(out, RecordXf, xfBody(0, FirstCustomFormat + 2, false, 0xFC));
    appendRecord(out, RecordStyle, XlsBytes().u16(0x8000).u8(0).u8(0xFF).data); // built-in "Normal"
    return out;
}

QByteArray XlsWorkbookWriter::sheetHead(int index) const
{
    const Sheet &sheet = sheets()[index];
    QByteArray out;
    appendRecord(out, RecordBof, bofBody(BofWorksheet));
    for (int col = 0; col < sheet.columnCount(); ++col) {
        const double width = sheet.columnWidth(col);
        // Columns without a positive width get no COLINFO record, here and in sheetSize alike.
        if (width <= 0)
            continue;
        // Units are 1/256 of a character after capping at MaxColumnWidth; 12.5 becomes 3,200.
        const auto units = quint16(std::lround(std::min(width, MaxColumnWidth) * 256));
        appendRecord(out, RecordColInfo,
                     XlsBytes()
                         .u16(quint16(col))
                         .u16(quint16(col))
                         .u16(units)
                         .u16(xfIndex(CellStyle::Normal))
                         .u16(0)
                         .u16(0)
                         .data);
    }
    // With no cells, firstRow is below 0 and the range is all zero; otherwise the last row and
    // column are stored plus one, so rows 0 to 9 give 0 and 10.
    const bool empty = sheet.firstRow < 0;
    appendRecord(out, RecordDimensions,
                 XlsBytes()
                     .u32(empty ? 0 : quint32(sheet.firstRow))
                     .u32(empty ? 0 : quint32(sheet.lastRow + 1))
                     .u16(empty ? 0 : quint16(sheet.firstCol))
                     .u16(empty ? 0 : quint16(sheet.lastCol + 1))
                     .u16(0)
                     .data);
    return out;
}

QByteArray XlsWorkbookWriter::sheetTail(int index) const
{
    // Grid lines, headers, zeros, outline symbols; the first sheet is the selected one.
    const quint16 options = index == 0 ? 0x06B6 : 0x00B6;
    // Note records come first; writeStream must have filled noteRecords_ before this runs.
    QByteArray out = noteRecords_[size_t(index)];
    appendRecord(
        out, RecordWindow2,
        XlsBytes().u16(options).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u16(0).u16(0).data);
    appendRecord(out, RecordEof, {});
    return out;
}

// Must equal the bytes of sheetHead, the sheet's cells and sheetTail together, since the sums set
// the BoundSheet offsets. Example: two sized columns, 1,000 number cells and no notes give 20 + 32
// + 18 + 18,000 + 22 + 4 = 18,096.
quint64 XlsWorkbookWriter::sheetSize(int index) const
{
    const Sheet &sheet = sheets()[index];
    quint64 colInfos = 0;
    for (int col = 0; col < sheet.columnCount(); ++col)
        colInfos += sheet.columnWidth(col) > 0 ? 1 : 0;
    return BofSize + colInfos * ColInfoSize + DimensionsSize + cellBytes_[index] +
           quint64(noteRecords_[size_t(index)].size()) + Window2Size + EofSize;
}

// Reads the next bytes in put order: first what is left in the spool, up to 1 MiB at a time, then
// cells_ from memoryPos_. Both positions carry over between calls, so one call per sheet, in sheet
// order, hands each sheet its own records, even when they span the file and the buffer.
bool XlsWorkbookWriter::copyCells(CompoundFileWriter &out, quint64 bytes)
{
    constexpr qint64 Chunk = 1 << 20;
    QByteArray buffer;
    while (bytes > 0) {
        const quint64 spoolLeft = spool_ ? spooled_ - quint64(spool_->pos()) : 0;
        if (spoolLeft > 0) {
            buffer = spool_->read(qint64(std::min({bytes, spoolLeft, quint64(Chunk)})));
            if (buffer.isEmpty())
                return fail(QStringLiteral("Cannot read the temporary file: %1")
                                .arg(spool_->errorString()));
            if (!out.write(buffer))
                return fail(out.errorString());
            bytes -= quint64(buffer.size());
            continue;
        }
        const qsizetype taken = qsizetype(cells_.size()) - memoryPos_;
        const qsizetype size = qsizetype(std::min(bytes, quint64(taken)));
        // More bytes were asked for than the spool and the buffer still hold.
        if (size <= 0)
            return fail(QStringLiteral("Cell data ended early"));
        if (!out.write(cells_.constData() + memoryPos_, size))
            return fail(out.errorString());
        memoryPos_ += size;
        bytes -= quint64(size);
    }
    return true;
}

bool XlsWorkbookWriter::writeStream(CompoundFileWriter &out)
{
    // The first pass only measures: the head, the BoundSheet records, the drawing group and the
    // string table give the string table's start and the end of the globals, and then each sheet's
    // offset.
    const QByteArray head = globalsHead();
    quint64 boundSheets = 0;
    std::vector<int> commentCounts;
    for (const Sheet &sheet : sheets()) {
        boundSheets += quint64(boundSheetBody(0, sheet.name).size() + RecordHeader);
        commentCounts.push_back(int(sheet.comments.size()));
    }
    // The drawing group written with the globals comes from this object, which is built from every
    // sheet's comment count before any sheet is written.
    const XlsNoteRecords notes(commentCounts);
    noteRecords_.clear();
    for (int i = 0; i < int(sheets().size()); ++i)
        noteRecords_.push_back(notes.sheetRecords(i, sheets()[size_t(i)].comments));
    const QByteArray drawingGroup = notes.drawingGroup();
    const quint64 sstPos = quint64(head.size()) + boundSheets + quint64(drawingGroup.size());
    const quint64 globalsSize = sstPos + strings_.recordsSize() + EofSize;

    std::vector<quint64> offsets;
    quint64 total = globalsSize;
    for (int i = 0; i < int(sheets().size()); ++i) {
        offsets.push_back(total);
        total += sheetSize(i);
    }
    // BoundSheet offsets are 32 bits, so a larger stream cannot be addressed.
    if (total > 0xFFFFFFFFu)
        return fail(QStringLiteral("The workbook would exceed 4 GB"));
    // The compound writer needs the total size before the first byte.
    if (!out.begin(total) || !out.write(head))
        return fail(out.errorString());

    QByteArray records;
    for (int i = 0; i < int(sheets().size()); ++i)
        appendRecord(records, RecordBoundSheet,
                     boundSheetBody(quint32(offsets[i]), sheets()[i].name));
    records += drawingGroup;
    if (!out.write(records))
        return fail(out.errorString());
    // The string table gets its own position in the stream and writes its records through the
    // callback.
    const bool sstWritten = strings_.writeRecords(
        sstPos, [&out](QByteArrayView record) { return out.write(record.data(), record.size()); });
    // EOF as raw bytes: type 0x000A, then a body length of 0.
    if (!sstWritten || !out.write(QByteArray::fromRawData("\x0A\x00\x00\x00", EofSize)))
        return fail(out.errorString());

    // Rewinds both cell sources so copyCells begins at the first sheet's first record.
    if (spool_ && !spool_->seek(0))
        return fail(
            QStringLiteral("Cannot read the temporary file: %1").arg(spool_->errorString()));
    memoryPos_ = 0;
    for (int i = 0; i < int(sheets().size()); ++i) {
        if (!out.write(sheetHead(i)))
            return fail(out.errorString());
        if (!copyCells(out, cellBytes_[i]))
            return false;
        if (!out.write(sheetTail(i)))
            return fail(out.errorString());
    }
    if (!out.finish())
        return fail(out.errorString());
    return true;
}

bool XlsWorkbookWriter::writeFile(const QString &path)
{
    // commit runs only after the whole stream is written; any earlier failure returns without it.
    PendingFile file(path);
    if (!file.open())
        return fail(file.errorString());
    CompoundFileWriter compound(*file.device(), QStringLiteral("Workbook"));
    if (!writeStream(compound))
        return false;
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace rowcrate

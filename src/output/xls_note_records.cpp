#include "output/xls_note_records.h"

#include "output/xls_bytes.h"

#include <algorithm>

namespace rowcrate
{

namespace
{

constexpr quint16 RecordMsoDrawingGroup = 0x00EB;
constexpr quint16 RecordMsoDrawing = 0x00EC;
constexpr quint16 RecordObj = 0x005D;
constexpr quint16 RecordTxo = 0x01B6;
constexpr quint16 RecordContinue = 0x003C;
constexpr quint16 RecordNote = 0x001C;
constexpr qsizetype MaxRecordBody = 8224;
constexpr qsizetype TextCharsPerRecord = 4096;

// OfficeArt record types.
constexpr quint16 DggContainer = 0xF000;
constexpr quint16 DgContainer = 0xF002;
constexpr quint16 SpgrContainer = 0xF003;
constexpr quint16 SpContainer = 0xF004;
constexpr quint16 Fdgg = 0xF006;
constexpr quint16 Fdg = 0xF008;
constexpr quint16 Fspgr = 0xF009;
constexpr quint16 Fsp = 0xF00A;
constexpr quint16 Fopt = 0xF00B;
constexpr quint16 ClientTextbox = 0xF00D;
constexpr quint16 ClientAnchor = 0xF010;
constexpr quint16 ClientData = 0xF011;
constexpr quint16 SplitMenuColors = 0xF11E;
constexpr quint16 ShapeTextBox = 0x00CA;

/// A record, continued in CONTINUE records when its body is longer than one may be.
void appendRecord(QByteArray &out, quint16 type, const QByteArray &body)
{
    qsizetype at = 0;
    do {
        const qsizetype size = std::min(MaxRecordBody, body.size() - at);
        out += XlsBytes().u16(at == 0 ? type : RecordContinue).u16(quint16(size)).data;
        out += body.mid(at, size);
        at += size;
    } while (at < body.size());
}

bool needsWideChars(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

/// The characters of a text after its flag byte: 8-bit when all fit, else UTF-16LE.
QByteArray charsWithFlag(QStringView text)
{
    const bool wide = needsWideChars(text);
    XlsBytes b;
    b.u8(wide ? 1 : 0);
    for (const QChar c : text)
        wide ? b.u16(c.unicode()) : b.u8(quint8(c.unicode()));
    return b.data;
}

// Shape properties of a comment box: the tooltip colour, no fill hit test, a shadow, hidden.
constexpr std::pair<quint16, quint32> kBoxProperties[] = {
    {0x0181, 0x08000050}, {0x0183, 0x08000050}, {0x01BF, 0x00100010},
    {0x023F, 0x00030003}, {0x03BF, 0x00020002},
};
constexpr quint32 kBoxPropertiesLength = sizeof kBoxProperties / sizeof kBoxProperties[0] * 6;
constexpr quint32 kBoxContainerLength = (8 + 8) + (8 + kBoxPropertiesLength) + (8 + 18) + 8 + 8;
constexpr quint32 kGroupContainerLength = (8 + 16) + (8 + 8);

/// A comment box's shape container up to its client data (its text box comes after the OBJ).
QByteArray boxShape(quint32 shapeId, const CellComment &c)
{
    XlsBytes b;
    b.art(0xF, 0, SpContainer, kBoxContainerLength);
    b.art(2, ShapeTextBox, Fsp, 8).u32(shapeId).u32(0x00000A00); // has an anchor and a type
    b.art(3, quint16(std::size(kBoxProperties)), Fopt, kBoxPropertiesLength);
    for (const auto &[id, value] : kBoxProperties)
        b.u16(id).u32(value);
    // Two columns wide and four rows high beside the cell, inside the sheet.
    const quint16 left = quint16(std::min(c.col + 1, 253));
    const quint16 top = quint16(std::max(0, std::min(c.row - 1, 65531)));
    b.art(0, 0, ClientAnchor, 18)
        .u16(0x0003)
        .u16(left)
        .u16(0x000F)
        .u16(top)
        .u16(0x000A)
        .u16(quint16(left + 2))
        .u16(0x000F)
        .u16(quint16(top + 4))
        .u16(0x0004);
    b.art(0, 0, ClientData, 0);
    return b.data;
}

QByteArray noteObject(quint16 objectId)
{
    XlsBytes b;
    // ftCmo: a Note object, locked, printed, filled and lined automatically.
    b.u16(0x0015).u16(0x0012).u16(0x0019).u16(objectId).u16(0x4011).u32(0).u32(0).u32(0);
    // ftNts: the note's identifier (any 16 bytes), not shared.
    b.u16(0x000D).u16(0x0016);
    for (int i = 0; i < 4; ++i)
        b.u32(0x52435243u + objectId + quint32(i)); // "RCRC" plus the object, unique enough
    b.u16(0).u32(0);
    b.u16(0).u16(0); // ftEnd
    return b.data;
}

/// TXO with its text and its two formatting runs in CONTINUE records.
QByteArray textObject(QStringView text)
{
    QByteArray out;
    const auto chars = quint16(text.size());
    // Left and top aligned, text locked; no formula.
    appendRecord(out, RecordTxo,
                 XlsBytes().u16(0x0212).u16(0).u16(0).u32(0).u16(chars).u16(16).u16(0).u16(0).data);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype size = std::min(TextCharsPerRecord, text.size() - at);
        if (at + size < text.size() && text[at + size - 1].isHighSurrogate())
            --size; // a character is never split between two records
        appendRecord(out, RecordContinue, charsWithFlag(text.mid(at, size)));
        at += size;
    }
    appendRecord(out, RecordContinue,
                 XlsBytes().u16(0).u16(0).u32(0).u16(chars).u16(0).u32(0).data);
    return out;
}

QByteArray noteRecord(const CellComment &c, quint16 objectId, const QString &author)
{
    XlsBytes b;
    b.u16(quint16(c.row)).u16(quint16(c.col)).u16(0).u16(objectId);
    b.u16(quint16(author.size()));
    b.data += charsWithFlag(author);
    b.u8(0);
    return b.data;
}

} // namespace

XlsNoteRecords::XlsNoteRecords(const std::vector<int> &commentCounts)
{
    quint32 cluster = 1;
    for (size_t sheet = 0; sheet < commentCounts.size(); ++sheet) {
        if (commentCounts[sheet] <= 0)
            continue;
        Drawing d;
        d.sheet = int(sheet);
        d.id = quint32(m_drawings.size() + 1);
        d.firstShape = cluster * kShapesPerCluster;
        d.shapes = quint32(commentCounts[sheet]) + 1;
        cluster += (d.shapes + kShapesPerCluster - 1) / kShapesPerCluster;
        m_drawings.push_back(d);
    }
}

QByteArray XlsNoteRecords::drawingGroup() const
{
    if (m_drawings.empty())
        return {};
    XlsBytes clusters;
    quint32 clusterCount = 0;
    quint32 shapes = 0;
    for (const Drawing &d : m_drawings) {
        shapes += d.shapes;
        for (quint32 left = d.shapes; left > 0; left -= std::min(left, kShapesPerCluster)) {
            clusters.u32(d.id).u32(std::min(left, kShapesPerCluster));
            ++clusterCount;
        }
    }
    const Drawing &last = m_drawings.back();
    XlsBytes inner;
    inner.art(0, 0, Fdgg, 16 + quint32(clusters.data.size()))
        .u32(last.firstShape + last.shapes) // one past the highest shape number
        .u32(clusterCount + 1)
        .u32(shapes)
        .u32(quint32(m_drawings.size()));
    inner.data += clusters.data;
    // Default shape properties (fit text to shape, fill and line colours) and menu colours.
    inner.art(3, 3, Fopt, 18).u16(0x00BF).u32(0x00080008).u16(0x0181).u32(0x08000041);
    inner.u16(0x01C0).u32(0x08000040);
    inner.art(0, 4, SplitMenuColors, 16).u32(0x0800000D).u32(0x0800000C).u32(0x08000017);
    inner.u32(0x100000F7);
    XlsBytes group;
    group.art(0xF, 0, DggContainer, quint32(inner.data.size()));
    group.data += inner.data;
    QByteArray out;
    appendRecord(out, RecordMsoDrawingGroup, group.data);
    return out;
}

QByteArray XlsNoteRecords::sheetRecords(int sheet, const std::vector<CellComment> &comments) const
{
    const auto d = std::find_if(m_drawings.begin(), m_drawings.end(),
                                [&](const Drawing &x) { return x.sheet == sheet; });
    if (d == m_drawings.end() || comments.empty())
        return {};
    const auto n = quint32(comments.size());
    const quint32 spgrLength = (8 + kGroupContainerLength) + n * (8 + kBoxContainerLength);
    const quint32 dgLength = (8 + 8) + (8 + spgrLength);
    XlsBytes head;
    head.art(0xF, 0, DgContainer, dgLength);
    head.art(0, quint16(d->id), Fdg, 8).u32(d->shapes).u32(d->firstShape + n);
    head.art(0xF, 0, SpgrContainer, spgrLength);
    head.art(0xF, 0, SpContainer, kGroupContainerLength);
    head.art(1, 0, Fspgr, 16).u32(0).u32(0).u32(0).u32(0);
    head.art(2, 0, Fsp, 8).u32(d->firstShape).u32(0x00000005); // the group and patriarch

    const QString author = WorkbookWriter::commentAuthor();
    const QByteArray textBox = XlsBytes().art(0, 0, ClientTextbox, 0).data;
    QByteArray out;
    QByteArray notes;
    for (quint32 i = 0; i < n; ++i) {
        const CellComment &c = comments[i];
        const auto objectId = quint16(i + 1);
        QByteArray shape = boxShape(d->firstShape + i + 1, c);
        if (i == 0)
            shape.prepend(head.data);
        appendRecord(out, RecordMsoDrawing, shape);
        appendRecord(out, RecordObj, noteObject(objectId));
        appendRecord(out, RecordMsoDrawing, textBox);
        out += textObject(c.text);
        appendRecord(notes, RecordNote, noteRecord(c, objectId, author));
    }
    return out + notes;
}

} // namespace rowcrate

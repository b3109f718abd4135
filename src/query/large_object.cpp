/*
 * Tells which field types count as large objects and turns one cell of such a field into raw
 * bytes. The encoding follows the field type: binary storage is returned as stored, wide memos as
 * UTF-16 little-endian, and other text as Windows-1252 when every character fits, else as UTF-8.
 */
#include "query/large_object.h"

#include "core/text_codec.h"

#include <QtEndian>

namespace rowcrate
{

bool LargeObject::isLargeObjectType(FieldType type)
{
    switch (type) {
    case FieldType::Blob:
    case FieldType::Memo:
    case FieldType::Graphic:
    case FieldType::FmtMemo:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
    case FieldType::HugeBlob:
    case FieldType::HugeClob:
    case FieldType::WideMemo:
        return true;
    default:
        return false;
    }
}

QByteArray LargeObject::cellBytes(const MemoryTable &table, qsizetype row, int field)
{
    if (table.isNull(row, field))
        return {};
    const FieldType type = table.field(field).type;
    if (isBinaryType(type))
        return table.bytesValue(row, field).toByteArray();
    const QStringView text = table.textValue(row, field);
    if (type == FieldType::WideMemo) {
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        // Each UTF-16 code unit becomes two bytes, low byte first whatever the host order, so a
        // three-character text gives six bytes.
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
        return bytes;
    }
    return TextCodec::fitsWindows1252(text) ? TextCodec::encodeWindows1252(text) : text.toUtf8();
}

} // namespace rowcrate

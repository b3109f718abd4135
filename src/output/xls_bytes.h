#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace rowcrate
{

/// Builds the little-endian bodies of workbook records.
class XlsBytes
{
  public:
    XlsBytes &u8(quint8 v);
    XlsBytes &u16(quint16 v);
    XlsBytes &u32(quint32 v);
    /// The encoding flag byte, then the characters: 8-bit when all are below U+0100, else UTF-16LE.
    XlsBytes &chars(const QString &text);
    /// A drawing record header.
    XlsBytes &art(quint16 version, quint16 instance, quint16 type, quint32 length);

    QByteArray data;
};

} // namespace rowcrate

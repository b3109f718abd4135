/*
 * Appends little-endian integers, flag-prefixed characters and drawing record headers to data;
 * every method returns the builder, so calls chain, as art() does with its two u16 calls and one
 * u32 call.
 */
#include "output/xls_bytes.h"

#include <QtEndian>

#include <algorithm>

namespace rowcrate
{

XlsBytes &XlsBytes::u8(quint8 v)
{
    data.append(char(v));
    return *this;
}

XlsBytes &XlsBytes::u16(quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    data.append(raw, 2);
    return *this;
}

XlsBytes &XlsBytes::u32(quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    data.append(raw, 4);
    return *this;
}

XlsBytes &XlsBytes::chars(const QString &text)
{
    const bool wide =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    u8(wide ? 1 : 0);
    for (QChar c : text)
        wide ? u16(c.unicode()) : u8(quint8(c.unicode()));
    return *this;
}

XlsBytes &XlsBytes::art(quint16 version, quint16 instance, quint16 type, quint32 length)
{
    // The first word packs version into its low 4 bits and instance above them; for example,
    // version 3 and instance 5 give 0x0053.
    return u16(quint16(version | (instance << 4))).u16(type).u32(length);
}

} // namespace rowcrate

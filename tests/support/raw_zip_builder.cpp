/*
 * Builds a ZIP archive in memory from the added entries. Each entry gets a local header, its
 * payload (deflated and encrypted if asked), an optional data descriptor and its gap bytes, while
 * its central directory record is gathered on the side. The directory and the end record come
 * after the last entry. Per-entry overrides change only the local header, or leave it out, so the
 * local and directory views can disagree on purpose.
 */
#include "support/raw_zip_builder.h"

#include "support/zip_cipher.h"

#include <QtEndian>

namespace rowcrate::test
{

namespace
{

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Drops the 4-byte length and 2-byte zlib header in front and the 4-byte Adler-32 behind: a
// 30-byte qCompress result gives the 20 bytes from offset 6.
QByteArray rawDeflate(const QByteArray &data)
{
    // qCompress gives a 4-byte length, then a zlib stream: 2-byte header, deflate, Adler-32.
    const QByteArray zlib = qCompress(data, 9);
    return zlib.mid(6, zlib.size() - 10);
}

struct Fields {
    quint16 needed;
    quint16 flags;
    quint16 method;
    quint32 crc;
    quint32 compressedSize;
    quint32 size;
};

// Fields shared by local header and directory record, in ZIP order, with the same fixed DOS time
// and date in both.
void putCommon(QByteArray &out, const Fields &f)
{
    put16(out, f.needed);
    put16(out, f.flags);
    put16(out, f.method);
    put16(out, RawZipBuilder::DosTime);
    put16(out, RawZipBuilder::DosDate);
    put32(out, f.crc);
    put32(out, f.compressedSize);
    put32(out, f.size);
}

} // namespace

RawZipBuilder &RawZipBuilder::add(const Entry &entry)
{
    m_entries.append(entry);
    return *this;
}

QByteArray RawZipBuilder::build() const
{
    QByteArray out;
    QByteArray central;
    for (const Entry &e : m_entries) {
        // The CRC is always over the uncompressed data, taken before deflating or encrypting.
        const quint32 crc = ZipCipher::crc32(e.data);
        QByteArray payload = e.deflate ? rawDeflate(e.data) : e.data;
        const bool encrypted = !e.password.isEmpty();
        if (encrypted) {
            QByteArray header("\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa", 10);
            header.append(static_cast<char>(DosTime & 0xFF));
            // The 12th header byte is the check byte, from the DOS time's high byte when flag bit
            // 3 is set and from the CRC's high byte otherwise.
            header.append(static_cast<char>(e.descriptor ? DosTime >> 8 : crc >> 24));
            ZipCipher cipher(e.password);
            payload = cipher.encrypt(header + payload);
        }
        // Version needed 2.0 for deflate or encryption, else 1.0. Flag bit 0 marks encryption and
        // bit 3 a data descriptor. Method 8 is deflate and 0 is stored. The compressed size
        // includes the 12-byte encryption header.
        const Fields f{static_cast<quint16>(e.deflate || encrypted ? 20 : 10),
                       static_cast<quint16>((encrypted ? 1 : 0) | (e.descriptor ? 8 : 0)),
                       static_cast<quint16>(e.deflate ? 8 : 0),
                       crc,
                       static_cast<quint32>(payload.size()),
                       e.declaredSize.value_or(static_cast<quint32>(e.data.size()))};

        const auto localOffset = e.pointsAt.value_or(static_cast<quint32>(out.size()));
        if (!e.pointsAt) {
            Fields local = f;
            local.method = e.methodInLocal.value_or(f.method);
            local.size = e.sizeInLocal.value_or(f.size);
            const QByteArray localName = e.nameInLocal.value_or(e.name);
            put32(out, 0x04034b50);
            putCommon(out, local);
            put16(out, static_cast<quint16>(localName.size()));
            put16(out, 0);
            out.append(localName);
            out.append(payload);
            if (e.descriptor) {
                put32(out, 0x08074b50);
                put32(out, f.crc);
                put32(out, f.compressedSize);
                put32(out, f.size);
            }
            out.append(e.gapAfter);
        }

        put32(central, 0x02014b50);
        put16(central, 20);
        putCommon(central, f);
        put16(central, static_cast<quint16>(e.name.size()));
        put16(central, 0); // extra
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, localOffset);
        central.append(e.name);
    }
    // The directory starts right after the last entry's gap. The end record gives its size and
    // offset, with both entry counts equal and disk 0.
    const auto centralOffset = static_cast<quint32>(out.size());
    out.append(central);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<quint16>(m_entries.size()));
    put16(out, static_cast<quint16>(m_entries.size()));
    put32(out, static_cast<quint32>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

} // namespace rowcrate::test

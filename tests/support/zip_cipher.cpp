/*
 * Implements the traditional PKWARE byte cipher. Three 32-bit keys start from fixed values, are
 * mixed with each password byte in the constructor, and then advance with every plaintext byte.
 * streamByte() derives the keystream byte from the third key. CRC-32 serves both for key mixing
 * and for the public checksum.
 */
#include "support/zip_cipher.h"

#include <array>

namespace rowcrate::test
{

namespace
{

// The table is built once on first use, using the reflected CRC-32 polynomial.
const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

quint32 crcStep(quint32 crc, quint8 byte)
{
    return crcTable()[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

} // namespace

ZipCipher::ZipCipher(const QByteArray &password)
{
    for (char c : password)
        updateKeys(static_cast<quint8>(c));
}

// The register starts at all ones and the result is inverted, as the standard CRC-32 requires.
quint32 ZipCipher::crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data)
        crc = crcStep(crc, static_cast<quint8>(c));
    return ~crc;
}

// The keys are always fed the plaintext byte, in both directions, so encryption and decryption
// advance the same way.
void ZipCipher::updateKeys(quint8 plainByte)
{
    m_keys[0] = crcStep(m_keys[0], plainByte);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
    m_keys[2] = crcStep(m_keys[2], static_cast<quint8>(m_keys[1] >> 24));
}

// The keystream byte depends only on the low 16 bits of the third key.
quint8 ZipCipher::streamByte() const
{
    const quint32 temp = (m_keys[2] | 2) & 0xFFFF;
    return static_cast<quint8>((temp * (temp ^ 1)) >> 8);
}

QByteArray ZipCipher::encrypt(const QByteArray &plain)
{
    QByteArray out(plain.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const auto p = static_cast<quint8>(plain[i]);
        out[i] = static_cast<char>(p ^ streamByte());
        updateKeys(p);
    }
    return out;
}

// Each byte is decrypted before the keys are updated, because the update needs the recovered
// plaintext.
QByteArray ZipCipher::decrypt(const QByteArray &cipher)
{
    QByteArray out(cipher.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < cipher.size(); ++i) {
        const auto p = static_cast<quint8>(static_cast<quint8>(cipher[i]) ^ streamByte());
        out[i] = static_cast<char>(p);
        updateKeys(p);
    }
    return out;
}

} // namespace rowcrate::test

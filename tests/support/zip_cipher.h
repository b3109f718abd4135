#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace rowcrate::test
{

/// Traditional PKWARE stream cipher (ZIP APPNOTE 6.1), written independently of the code under
/// test so tests can look inside encrypted entries and build their own. One object per entry:
/// the keys advance with every byte.
class ZipCipher
{
  public:
    explicit ZipCipher(const QByteArray &password);

    QByteArray encrypt(const QByteArray &plain);
    QByteArray decrypt(const QByteArray &cipher);

    static quint32 crc32(const QByteArray &data);

  private:
    void updateKeys(quint8 plainByte);
    quint8 streamByte() const;

    quint32 m_keys[3] = {0x12345678, 0x23456789, 0x34567890};
};

} // namespace rowcrate::test

#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace rowcrate::test
{

/// Assembles ZIP files byte by byte, including forms our writer never produces: encryption with
/// the CRC check byte and no data descriptor, junk between entries, sizes that lie.
class RawZipBuilder
{
  public:
    struct Entry {
        Entry(const QByteArray &entryName, const QByteArray &content)
            : name(entryName), data(content)
        {
        }

        Entry &deflated()
        {
            deflate = true;
            return *this;
        }
        Entry &encrypted(const QByteArray &key)
        {
            password = key;
            return *this;
        }
        Entry &withDescriptor()
        {
            descriptor = true;
            return *this;
        }
        Entry &followedBy(const QByteArray &gap)
        {
            gapAfter = gap;
            return *this;
        }
        Entry &declaring(quint32 size)
        {
            declaredSize = size;
            return *this;
        }

        QByteArray name;
        QByteArray data;
        bool deflate = false;
        QByteArray password;     ///< non-empty: traditional PKWARE encryption
        bool descriptor = false; ///< flag bit 3, data descriptor, check byte from the DOS time
        QByteArray gapAfter;     ///< bytes placed between this entry and the next one
        std::optional<quint32> declaredSize; ///< uncompressed size written in the headers
    };

    RawZipBuilder &add(const Entry &entry);
    QByteArray build() const;

    static constexpr quint16 DosTime = 0x6a5b; // 13:18:54
    static constexpr quint16 DosDate = 0x5a64; // 2025-03-04

  private:
    QList<Entry> m_entries;
};

} // namespace rowcrate::test

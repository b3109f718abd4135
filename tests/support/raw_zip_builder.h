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
        /// Only a directory entry, pointing at the local header at `offset` (another entry's,
        /// or one hidden in another entry's data); its fields come from its own data.
        Entry &directoryOnlyAt(quint32 offset)
        {
            pointsAt = offset;
            return *this;
        }
        /// The local header names the entry otherwise than the directory.
        Entry &localName(const QByteArray &nameInLocalHeader)
        {
            nameInLocal = nameInLocalHeader;
            return *this;
        }
        /// The local header gives another compression method than the directory.
        Entry &localMethod(quint16 method)
        {
            methodInLocal = method;
            return *this;
        }
        /// The local header gives another uncompressed size than the directory.
        Entry &localSize(quint32 size)
        {
            sizeInLocal = size;
            return *this;
        }

        QByteArray name;
        QByteArray data;
        bool deflate = false;
        QByteArray password;     ///< non-empty: traditional PKWARE encryption
        bool descriptor = false; ///< flag bit 3, data descriptor, check byte from the DOS time
        QByteArray gapAfter;     ///< bytes placed between this entry and the next one
        std::optional<quint32> declaredSize; ///< uncompressed size written in the headers
        std::optional<quint32> pointsAt;     ///< directory entry only, at this local header
        std::optional<QByteArray> nameInLocal;
        std::optional<quint16> methodInLocal;
        std::optional<quint32> sizeInLocal;
    };

    /// Offset of an entry's data when every entry before it is a plain local header with its
    /// data (no encryption, no gap, no descriptor): 30 bytes of header, then the name.
    static quint32 dataOffset(quint32 headerOffset, const QByteArray &name)
    {
        return headerOffset + 30 + quint32(name.size());
    }

    RawZipBuilder &add(const Entry &entry);
    QByteArray build() const;

    static constexpr quint16 DosTime = 0x6a5b; // 13:18:54
    static constexpr quint16 DosDate = 0x5a64; // 2025-03-04

  private:
    QList<Entry> m_entries;
};

} // namespace rowcrate::test

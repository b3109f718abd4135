#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QStringView>

#include <functional>

namespace rowcrate
{

/**
 * The shared string table of a BIFF8 workbook (MS-XLS SST, CONTINUE and EXTSST records).
 *
 * add() hands out the index of a text, storing each distinct text once, already encoded: 8-bit
 * when every character is below U+0100, UTF-16LE otherwise. writeRecords() cuts the table into
 * records of at most MaxRecordData bytes. A string is never split inside its header or between
 * the bytes of a character or the halves of a surrogate pair; a CONTINUE record that carries on a
 * string begins with the string's encoding flag byte.
 *
 * Memory: the encoded texts plus one hash entry per distinct text.
 */
class XlsStringTable
{
  public:
    static constexpr int MaxRecordData = 8224;

    /// Index of text, counting one more reference; text must have at most 32767 UTF-16 units.
    quint32 add(QStringView text);
    quint32 uniqueCount() const { return count_; }
    quint32 referenceCount() const { return references_; }

    /// Bytes writeRecords() produces, record headers included.
    quint64 recordsSize() const;
    /// Hands the SST, CONTINUE and EXTSST records, one complete record per call, to out; stops
    /// and returns false when out does. streamPos is where the SST record starts in the workbook
    /// stream (EXTSST holds absolute positions).
    bool writeRecords(quint64 streamPos, const std::function<bool(QByteArrayView)> &out) const;

  private:
    struct Entry {
        quint32 index;
        qsizetype offset;
    };

    QByteArray data_;    ///< entries back to back: character count (2), flags (1), characters
    QByteArray scratch_; ///< encoding of the text being added
    QHash<size_t, Entry> byHash_;
    quint32 count_ = 0;
    quint32 references_ = 0;
};

} // namespace rowcrate

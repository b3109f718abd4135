/*
 * Walks the strings of an SST record in order, following them into CONTINUE records, and collects
 * each string's text and the place where its header starts. The unique count is read from bytes 4
 * to 7 of the SST data, and strings begin at offset 8. Each header is a 2-byte character count and
 * a flag byte whose bit 0 selects 16-bit characters.
 */
#include "support/sst_reader.h"

#include <QString>
#include <QtEndian>

#include <algorithm>

namespace rowcrate::test
{

bool SstReader::read(QStringList *strings, std::vector<SstStringStart> *starts)
{
    if (records_.empty() || records_[0].type != Sst || records_[0].data.size() < 8)
        return false;
    const quint32 unique = qFromLittleEndian<quint32>(records_[0].data.constData() + 4);
    pos_ = 8;
    for (quint32 i = 0; i < unique; ++i) {
        // A string that ends exactly at a record's end makes the next one start at offset 0 of the
        // following record.
        if (pos_ == records_[record_].data.size()) {
            if (++record_ >= records_.size())
                return false; // a string that starts a CONTINUE has no flag byte before it
            pos_ = 0;
        }
        const QByteArray &data = records_[record_].data;
        if (records_[record_].type != (record_ ? Continue : Sst) || pos_ + 3 > data.size())
            return false; // header missing or split
        // The +4 skips the record's own 4-byte type and size header.
        starts->push_back({records_[record_].pos + 4 + quint64(pos_), quint16(pos_ + 4)});
        qsizetype left = qFromLittleEndian<quint16>(data.constData() + pos_);
        bool wide = data[pos_ + 2] & 1;
        pos_ += 3;
        QString text;
        for (;;) {
            const QByteArray &chunk = records_[record_].data;
            // With 5 bytes left and wide text, 2 characters fit. If 3 are still to read, the odd
            // byte means a character is split between records.
            const qsizetype fit = (chunk.size() - pos_) / (wide ? 2 : 1);
            const qsizetype take = std::min(left, fit);
            if (wide) {
                if ((chunk.size() - pos_) % 2 && take < left)
                    return false; // a character split between records
                for (qsizetype k = 0; k < take; ++k)
                    text += QChar(qFromLittleEndian<quint16>(chunk.constData() + pos_ + 2 * k));
            } else {
                text += QString::fromLatin1(chunk.constData() + pos_, take);
            }
            pos_ += take * (wide ? 2 : 1);
            left -= take;
            if (left == 0)
                break;
            if (!text.isEmpty() && text.back().isHighSurrogate())
                return false; // a surrogate pair split between records
            if (++record_ >= records_.size() || records_[record_].type != Continue ||
                records_[record_].data.isEmpty())
                return false;
            // Each continuation of a string restarts with a flag byte, which may switch between
            // 8-bit and 16-bit characters.
            wide = records_[record_].data[0] & 1;
            pos_ = 1;
        }
        strings->push_back(text);
    }
    return true;
}

} // namespace rowcrate::test

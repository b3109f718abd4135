#include "output/xls_string_table.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

using namespace rowcrate;

namespace
{

constexpr quint16 Sst = 0x00FC;
constexpr quint16 Continue = 0x003C;
constexpr quint16 ExtSst = 0x00FF;

struct Record {
    quint16 type;
    quint64 pos; ///< stream position of the record header
    QByteArray data;
};

struct StringStart {
    quint64 pos;    ///< stream position of the string header
    quint16 offset; ///< offset in its record, header included
};

// Reads the SST back by the rules of MS-XLS, independently of the writer's cutting.
class SstReader
{
  public:
    explicit SstReader(const std::vector<Record> &records) : records_(records) {}

    bool read(QStringList *strings, std::vector<StringStart> *starts)
    {
        const quint32 unique = qFromLittleEndian<quint32>(records_[0].data.constData() + 4);
        pos_ = 8;
        for (quint32 i = 0; i < unique; ++i) {
            if (pos_ == records_[record_].data.size()) {
                ++record_; // a string that starts a CONTINUE has no flag byte before it
                pos_ = 0;
            }
            const QByteArray &data = records_[record_].data;
            if (records_[record_].type != (record_ ? Continue : Sst) || pos_ + 3 > data.size())
                return false; // header missing or split
            starts->push_back({records_[record_].pos + 4 + quint64(pos_), quint16(pos_ + 4)});
            qsizetype left = qFromLittleEndian<quint16>(data.constData() + pos_);
            bool wide = data[pos_ + 2] & 1;
            pos_ += 3;
            QString text;
            for (;;) {
                const QByteArray &chunk = records_[record_].data;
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
                if (++record_ >= records_.size() || records_[record_].type != Continue)
                    return false;
                wide = records_[record_].data[0] & 1;
                pos_ = 1;
            }
            strings->push_back(text);
        }
        return true;
    }

  private:
    const std::vector<Record> &records_;
    size_t record_ = 0;
    qsizetype pos_ = 0;
};

TEST(XlsStringTable, StoresEachTextOnceAndCountsEveryReference)
{
    XlsStringTable table;
    EXPECT_EQ(table.add(u"a"), 0u);
    EXPECT_EQ(table.add(u"b"), 1u);
    EXPECT_EQ(table.add(u"a"), 0u);
    EXPECT_EQ(table.add(u""), 2u);
    EXPECT_EQ(table.add(u"ä"), 3u); // 8-bit, not the same as "a"
    EXPECT_EQ(table.add(u""), 2u);
    EXPECT_EQ(table.uniqueCount(), 4u);
    EXPECT_EQ(table.referenceCount(), 6u);
}

TEST(XlsStringTable, RecordsStayWithinLimitsAndExtSstPointsAtBucketStarts)
{
    QRandomGenerator random(7);
    QStringList texts;
    XlsStringTable table;
    for (int i = 0; i < 3000; ++i) {
        QString text = QString::number(i) + u' ';
        const int length = i % 500 == 0 ? 20000 : random.bounded(300);
        const char16_t *alphabet = i % 3 == 0 ? u"abcdef" : i % 3 == 1 ? u"Жзийк" : u"😀😁";
        const int size = i % 3 == 0 ? 6 : i % 3 == 1 ? 5 : 4;
        while (text.size() < length) {
            const int at = random.bounded(size) & (i % 3 == 2 ? ~1 : ~0);
            text += QStringView(alphabet + at, i % 3 == 2 ? 2 : 1);
        }
        texts << text;
        ASSERT_EQ(table.add(text), quint32(i));
    }

    constexpr quint64 SstPos = 1000;
    std::vector<Record> records;
    quint64 pos = SstPos;
    const bool written = table.writeRecords(SstPos, [&](QByteArrayView bytes) {
        const auto length = qFromLittleEndian<quint16>(bytes.data() + 2);
        EXPECT_EQ(qsizetype(length) + 4, bytes.size());
        EXPECT_LE(length, XlsStringTable::MaxRecordData);
        records.push_back(
            {qFromLittleEndian<quint16>(bytes.data()), pos, QByteArray(bytes.data() + 4, length)});
        pos += quint64(bytes.size());
        return true;
    });
    ASSERT_TRUE(written);
    EXPECT_EQ(pos - SstPos, table.recordsSize());
    ASSERT_GT(records.size(), 50u);

    const Record extSst = records.back();
    records.pop_back();
    ASSERT_EQ(extSst.type, ExtSst);
    QStringList read;
    std::vector<StringStart> starts;
    ASSERT_TRUE(SstReader(records).read(&read, &starts));
    EXPECT_EQ(read, texts);

    const quint16 perBucket = qFromLittleEndian<quint16>(extSst.data.constData());
    const qsizetype buckets = (extSst.data.size() - 2) / 8;
    EXPECT_GE(perBucket, 8);
    EXPECT_LE(buckets, 128);
    EXPECT_EQ(buckets, (texts.size() + perBucket - 1) / perBucket);
    for (qsizetype b = 0; b < buckets; ++b) {
        const char *entry = extSst.data.constData() + 2 + 8 * b;
        const StringStart &start = starts[size_t(b * perBucket)];
        EXPECT_EQ(qFromLittleEndian<quint32>(entry), start.pos) << "bucket " << b;
        EXPECT_EQ(qFromLittleEndian<quint16>(entry + 4), start.offset) << "bucket " << b;
    }
}

} // namespace

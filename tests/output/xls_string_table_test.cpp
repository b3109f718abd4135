/*
 * Tests XlsStringTable: each distinct text gets the next index, and every add counts as a
 * reference. The table's records are then read back with SstReader and compared with the added
 * texts. The final ExtSst record is checked against the string starts the reader reports.
 */
#include "output/xls_string_table.h"
#include "support/sst_reader.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

using namespace rowcrate;

using rowcrate::test::SstReader;
using Record = rowcrate::test::SstRecord;
using StringStart = rowcrate::test::SstStringStart;

namespace
{

constexpr quint16 ExtSst = SstReader::ExtSst;

TEST(XlsStringTable, StoresEachTextOnceAndCountsEveryReference)
{
    XlsStringTable table;
    // add returns the index of the first equal text. Six adds give four unique texts and six
    // references; the empty text is an ordinary entry.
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
        // Every 500th text is 20000 units, far beyond one record, so it must be continued across
        // records. The others stay under 300 units.
        const int length = i % 500 == 0 ? 20000 : random.bounded(300);
        const char16_t *alphabet = i % 3 == 0 ? u"abcdef" : i % 3 == 1 ? u"Жзийк" : u"😀😁";
        const int size = i % 3 == 0 ? 6 : i % 3 == 1 ? 5 : 4;
        while (text.size() < length) {
            // For the emoji alphabet the index is rounded down to an even value and two units are
            // taken, so only whole surrogate pairs are appended; ~0 leaves other indexes as they
            // are.
            const int at = random.bounded(size) & (i % 3 == 2 ? ~1 : ~0);
            text += QStringView(alphabet + at, i % 3 == 2 ? 2 : 1);
        }
        texts << text;
        ASSERT_EQ(table.add(text), quint32(i));
    }

    constexpr quint64 SstPos = 1000;
    std::vector<Record> records;
    quint64 pos = SstPos;
    // Each callback call gets one whole record: a 2-byte type, a 2-byte length and the data.
    // Positions start at SstPos because writeRecords is given that offset, so the ExtSst entries
    // can be compared with the recorded positions.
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
    // recordsSize must match the bytes actually emitted, starting from SstPos.
    EXPECT_EQ(pos - SstPos, table.recordsSize());
    ASSERT_GT(records.size(), 50u);

    const Record extSst = records.back();
    records.pop_back();
    ASSERT_EQ(extSst.type, ExtSst);
    QStringList read;
    std::vector<StringStart> starts;
    ASSERT_TRUE(SstReader(records).read(&read, &starts));
    EXPECT_EQ(read, texts);

    // ExtSst data is a 2-byte strings-per-bucket count followed by one 8-byte entry per bucket.
    // Each entry holds the 32-bit position and 16-bit offset of its bucket's first string. With,
    // say, 24 per bucket, 3000 texts need 125 buckets.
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

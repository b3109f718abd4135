/*
 * Checks ParallelDeflater::deflateFile, which reads a file and writes one raw deflate stream to a
 * QIODevice, taking a thread count as its last argument. It reports the input size, the compressed
 * size and the CRC-32, and calls a progress callback that can stop it. The output is inflated with
 * zlib and compared with the input, and its size is weighed against a single compress2 stream.
 */
#include "core/parallel_deflater.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace rowcrate;

namespace
{

/// Text-like runs with noise between them, so blocks refer back across their borders.
QByteArray sampleData(qint64 size)
{
    // A fixed seed makes the data and the compressed sizes repeat from run to run.
    QRandomGenerator random(11);
    QByteArray data;
    data.reserve(size);
    while (data.size() < size) {
        data.append("customer " + QByteArray::number(random.bounded(5000)) + ",city ");
        data.append(static_cast<char>(random.bounded(256)));
    }
    data.truncate(size);
    return data;
}

/// The raw deflate stream inflated, or nullopt when it is no valid stream.
std::optional<QByteArray> inflateRaw(const QByteArray &deflated, qint64 expectedSize)
{
    z_stream z{};
    // Window bits of -15 make zlib expect raw deflate with no header or trailer.
    if (inflateInit2(&z, -15) != Z_OK)
        return std::nullopt;
    // One byte more than expected, so output past the expected size is not cut off silently and
    // fails the comparison.
    QByteArray out(expectedSize + 1, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.constData()));
    z.avail_in = static_cast<uInt>(deflated.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    // The stream must end and use every input byte, so trailing data after the final block counts
    // as invalid.
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    out.truncate(out.size() - z.avail_out);
    inflateEnd(&z);
    return whole ? std::optional(out) : std::nullopt;
}

} // namespace

TEST(ParallelDeflater, JoinedBlocksInflateToTheInputWithItsCrc)
{
    QTemporaryDir dir;
    const qint64 block = ParallelDeflater::kBlockBytes;
    // Sizes cover an empty file, one byte, exactly one block, one byte over, and three and a half
    // blocks, each with one and three threads.
    for (const qint64 size : {qint64(0), qint64(1), block, block + 1, 3 * block + block / 2}) {
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << size << " bytes, " << threads << " threads");
            const QByteArray input = sampleData(size);
            const QString path = dir.filePath(QStringLiteral("in"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(input) == size);
            file.close();
            QBuffer target;
            target.open(QIODevice::WriteOnly);
            // Starting at -1 lets the first report pass the strictly increasing check, including a
            // report of 0 for an empty file.
            qint64 lastDone = -1;
            const auto result = ParallelDeflater::deflateFile(
                path, target, 6,
                [&](qint64 done, qint64 total) {
                    EXPECT_GT(done, lastDone);
                    EXPECT_EQ(total, size);
                    lastDone = done;
                    return true;
                },
                threads);
            ASSERT_TRUE(result.ok) << result.errorText.toStdString();
            EXPECT_EQ(lastDone, size);
            EXPECT_EQ(result.size, size);
            EXPECT_EQ(result.compressedSize, target.data().size());
            EXPECT_EQ(result.crc, crc32(0, reinterpret_cast<const Bytef *>(input.constData()),
                                        static_cast<uInt>(input.size())));
            const auto inflated = inflateRaw(target.data(), size);
            ASSERT_TRUE(inflated.has_value());
            EXPECT_TRUE(*inflated == input);
        }
    }
}

TEST(ParallelDeflater, CompressesAboutAsWellAsOneStreamAndStopsWhenAsked)
{
    QTemporaryDir dir;
    const QByteArray input = sampleData(4 * ParallelDeflater::kBlockBytes);
    const QString path = dir.filePath(QStringLiteral("in"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(input) == input.size());
    file.close();

    QBuffer parallel;
    parallel.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ParallelDeflater::deflateFile(path, parallel, 6, {}, 2).ok);
    uLongf single = compressBound(static_cast<uLong>(input.size()));
    QByteArray one(static_cast<qsizetype>(single), '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(one.data()), &single,
                        reinterpret_cast<const Bytef *>(input.constData()),
                        static_cast<uLong>(input.size()), 6),
              Z_OK);
    // The parallel output must stay within 1% of one zlib stream of the same data at the same
    // level.
    EXPECT_LT(parallel.data().size(), qint64(single) * 101 / 100);

    QBuffer stopped;
    stopped.open(QIODevice::WriteOnly);
    int calls = 0;
    const auto result = ParallelDeflater::deflateFile(
        path, stopped, 6, [&](qint64, qint64) { return ++calls < 2; }, 2);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(calls, 2);
}

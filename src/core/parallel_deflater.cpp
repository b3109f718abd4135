/*
 * Compresses a stream on worker threads while keeping the output in order. write() fills 1 MiB
 * blocks, and submit() hands each full block to compress() through std::async, together with the
 * block before it as a dictionary. writeOldest() takes finished blocks from the front of
 * m_pending, writes them to the target and folds their CRCs into the running one. When the
 * in-flight limit is reached, write() waits on the oldest block. finish() submits the tail and
 * drains the queue, and deflateFile() drives all of this for a file with progress reports.
 */
#include "core/parallel_deflater.h"

#include <QFile>
#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <thread>

namespace rowcrate
{

namespace
{

constexpr qint64 kDictionaryBytes = 32 * 1024;

} // namespace

struct ParallelDeflater::Compressed {
    bool ok = false;
    std::vector<unsigned char> data;
    uLong crc = 0;
    qint64 size = 0;
};

std::unique_ptr<ParallelDeflater::Compressed>
ParallelDeflater::compress(std::shared_ptr<const QByteArray> input,
                           std::shared_ptr<const QByteArray> previous, bool last, int level)
{
    auto out = std::make_unique<ParallelDeflater::Compressed>();
    z_stream z{};
    // Raw deflate (negative window bits): ZIP entries carry no zlib header.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return out;
    const auto end = std::unique_ptr<z_stream, int (*)(z_stream *)>(&z, deflateEnd);
    if (previous && !previous->isEmpty()) {
        // Only the last 32 KiB of the previous block are used, since deflate's window reaches back
        // no further.
        const qint64 n = std::min<qint64>(kDictionaryBytes, previous->size());
        const auto *dictionary =
            reinterpret_cast<const Bytef *>(previous->constData() + previous->size() - n);
        if (deflateSetDictionary(&z, dictionary, static_cast<uInt>(n)) != Z_OK)
            return out;
    }
    // The buffer is sized so that one deflate() call can take all the input; any input left over
    // is treated as a failure below.
    out->data.resize(deflateBound(&z, static_cast<uLong>(input->size())) + 16);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input->constData()));
    z.avail_in = static_cast<uInt>(input->size());
    z.next_out = out->data.data();
    z.avail_out = static_cast<uInt>(out->data.size());
    // A sync flush ends on a byte boundary, so the next block's output can follow directly;
    // Z_FINISH closes the stream.
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (rc != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0)
        return out;
    out->data.resize(out->data.size() - z.avail_out);
    out->crc = crc32(0L, reinterpret_cast<const Bytef *>(input->constData()),
                     static_cast<uInt>(input->size()));
    out->size = input->size();
    out->ok = true;
    return out;
}

ParallelDeflater::ParallelDeflater(QIODevice &target, int level, int threads)
    : m_target(target), m_level(std::clamp(level, 1, 9)),
      m_crc(static_cast<quint32>(crc32(0L, Z_NULL, 0)))
{
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Two blocks per thread in flight keep every thread busy while results are written.
    m_inFlightLimit = static_cast<size_t>(threads) * 2;
}

ParallelDeflater::~ParallelDeflater()
{
    // Blocks of an abandoned stream finish before their inputs go.
    for (auto &f : m_pending)
        f.wait();
}

void ParallelDeflater::submit(bool last)
{
    // A finish() with nothing buffered submits an empty block, which still produces the closing or
    // flush bytes.
    std::shared_ptr<const QByteArray> input =
        m_block ? std::move(m_block) : std::make_shared<QByteArray>();
    m_block.reset();
    m_size += input->size();
    // The task gets the old m_previous, which is the block just before this one; the shared_ptr
    // keeps that block alive while the task runs.
    m_pending.push_back(std::async(std::launch::async, compress, input, m_previous, last, m_level));
    m_previous = std::move(input);
}

bool ParallelDeflater::writeOldest()
{
    // get() waits for the oldest task, so blocks reach the target in input order whichever thread
    // finishes first.
    const std::unique_ptr<Compressed> block = m_pending.front().get();
    m_pending.pop_front();
    if (!block->ok) {
        m_error = QStringLiteral("Compressing the data failed.");
        return false;
    }
    const auto bytes = static_cast<qint64>(block->data.size());
    if (m_target.write(reinterpret_cast<const char *>(block->data.data()), bytes) != bytes) {
        m_error =
            QStringLiteral("Cannot write the compressed data: %1").arg(m_target.errorString());
        return false;
    }
    // crc32_combine extends the running CRC using the block's length, without reading the data
    // again.
    m_crc =
        static_cast<quint32>(crc32_combine(m_crc, block->crc, static_cast<z_off_t>(block->size)));
    m_done += block->size;
    m_compressed += bytes;
    return true;
}

bool ParallelDeflater::write(const char *data, qint64 size)
{
    if (!m_error.isEmpty())
        return false;
    while (size > 0) {
        if (!m_block) {
            m_block = std::make_shared<QByteArray>();
            m_block->reserve(kBlockBytes);
        }
        // A partly filled block stays buffered until the next write() or finish().
        const qint64 n = std::min(size, kBlockBytes - m_block->size());
        m_block->append(data, n);
        data += n;
        size -= n;
        if (m_block->size() < kBlockBytes)
            break;
        submit(false);
        while (m_pending.size() >= m_inFlightLimit) {
            if (!writeOldest())
                return false;
        }
    }
    return true;
}

ParallelDeflater::Result ParallelDeflater::finish(bool last)
{
    Result result;
    // A block is submitted when data is buffered, when the stream must be closed, or when nothing
    // is pending, so the stream gets at least its flush or closing bytes; finish(false) right
    // after a full-block write adds nothing.
    if (m_error.isEmpty() && (m_block || last || m_pending.empty()))
        submit(last);
    // Draining stops at the first failed block; the destructor waits for any tasks still running.
    while (m_error.isEmpty() && !m_pending.empty())
        writeOldest();
    result.errorText = m_error;
    result.ok = m_error.isEmpty();
    result.crc = m_crc;
    result.size = m_size;
    result.compressedSize = m_compressed;
    return result;
}

ParallelDeflater::Result ParallelDeflater::deflateFile(const QString &sourcePath, QIODevice &target,
                                                       int level, const Progress &progress,
                                                       int threads)
{
    Result result;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        result.errorText =
            QStringLiteral("Cannot read \"%1\": %2").arg(sourcePath, source.errorString());
        return result;
    }
    const qint64 total = source.size();
    ParallelDeflater deflater(target, level, threads);
    qint64 reported = -1;
    // Reading is counted against the size seen at open, so an empty chunk before that size is
    // reached is reported as a read error.
    for (qint64 read = 0; read < total;) {
        const QByteArray chunk = source.read(kBlockBytes);
        if (chunk.isEmpty()) {
            result.errorText =
                QStringLiteral("Cannot read \"%1\": %2").arg(sourcePath, source.errorString());
            return result;
        }
        read += chunk.size();
        if (!deflater.write(chunk)) {
            result.errorText = deflater.errorText();
            return result;
        }
        // bytesDone() advances only when a compressed block reaches the target, so reports follow
        // those writes rather than each read.
        if (progress && deflater.bytesDone() > reported) {
            reported = deflater.bytesDone();
            if (!progress(reported, total)) {
                result.cancelled = true;
                return result;
            }
        }
    }
    result = deflater.finish(true);
    // The last report covers what finish() wrote; cancelling at this point still marks the result
    // as failed.
    if (result.ok && progress && result.size > reported && !progress(result.size, total)) {
        result.ok = false;
        result.cancelled = true;
    }
    return result;
}

} // namespace rowcrate

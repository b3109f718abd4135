#pragma once

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class QIODevice;

namespace rowcrate
{

/**
 * Deflates a stream into raw deflate data (RFC 1951, as ZIP entries hold it) on several threads
 * while it is written: the input is cut into blocks that are compressed at the same time, each
 * primed with the 32 KiB before it, so the result compresses almost as well as one stream; every
 * block but the last ends with a sync flush, so their outputs joined are one valid stream. The
 * CRC-32 of the input is worked out on the way.
 *
 * Streams finished without `last` end on a byte boundary, so another deflate stream (started
 * without a dictionary) may follow them: a document's header can be deflated after its body.
 * Compressed blocks go to the target in order, on the calling thread.
 */
class ParallelDeflater
{
  public:
    static constexpr qint64 kBlockBytes = qint64(1) << 20;

    struct Result {
        bool ok = false;
        bool cancelled = false;
        QString errorText;
        quint32 crc = 0;
        qint64 size = 0;           ///< input bytes
        qint64 compressedSize = 0; ///< bytes written to the target
    };
    /// Input bytes done and in all; false stops.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    /// A stream into `target` at `level` (1 to 9) with `threads` compressing at once (0: one per
    /// processor).
    ParallelDeflater(QIODevice &target, int level, int threads = 0);
    ~ParallelDeflater();
    ParallelDeflater(const ParallelDeflater &) = delete;
    ParallelDeflater &operator=(const ParallelDeflater &) = delete;

    /// Appends input; false once writing the target failed (errorText() says why).
    bool write(const char *data, qint64 size);
    bool write(QByteArrayView data) { return write(data.data(), data.size()); }
    /// Compresses what is left; `last` ends the deflate stream for good.
    Result finish(bool last = true);
    QString errorText() const { return m_error; }
    /// Input bytes whose compressed form is in the target.
    qint64 bytesDone() const { return m_done; }

    /// Deflates the file at `sourcePath` into `target`; progress after each block, false stops
    /// (the target then holds an incomplete stream and the result says cancelled).
    static Result deflateFile(const QString &sourcePath, QIODevice &target, int level,
                              const Progress &progress = {}, int threads = 0);

  private:
    struct Compressed;
    static std::unique_ptr<Compressed> compress(std::shared_ptr<const QByteArray> input,
                                                std::shared_ptr<const QByteArray> previous,
                                                bool last, int level);
    void submit(bool last);
    bool writeOldest();

    QIODevice &m_target;
    int m_level;
    size_t m_inFlightLimit;
    std::shared_ptr<QByteArray> m_block;
    std::shared_ptr<const QByteArray> m_previous;
    std::deque<std::future<std::unique_ptr<Compressed>>> m_pending;
    quint32 m_crc;
    qint64 m_size = 0;
    qint64 m_done = 0;
    qint64 m_compressed = 0;
    QString m_error;
};

} // namespace rowcrate

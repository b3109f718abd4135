#pragma once

#include <QString>

#include <utility>

namespace rowcrate
{

/**
 * Owns one file name and deletes that file when it goes out of scope (errors ignored).
 * Move-only; release() gives up ownership without deleting.
 */
class ScopedTempFile
{
  public:
    explicit ScopedTempFile(QString fileName = {}) : m_fileName(std::move(fileName)) {}
    ScopedTempFile(const ScopedTempFile &) = delete;
    ScopedTempFile &operator=(const ScopedTempFile &) = delete;
    ScopedTempFile(ScopedTempFile &&other) noexcept : m_fileName(other.release()) {}
    ScopedTempFile &operator=(ScopedTempFile &&other) noexcept;
    ~ScopedTempFile();

    const QString &fileName() const { return m_fileName; }
    QString release();

  private:
    void remove();

    QString m_fileName;
};

} // namespace rowcrate

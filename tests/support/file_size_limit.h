#pragma once

#include <sys/resource.h>

#include <csignal>

namespace rowcrate::test
{

/// Makes every write of this process past `bytes` into any one file fail (EFBIG), as a full disk
/// would fail it, until destroyed: a failing writer injected under all our file code at once.
/// SIGXFSZ is ignored meanwhile, so the write returns an error instead of ending the process.
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return m_active; }

  private:
    rlimit m_previous{};
    struct sigaction m_previousAction{};
    bool m_active = false;
};

} // namespace rowcrate::test

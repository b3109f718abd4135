/*
 * Sets and later restores the process file-size limit and the SIGXFSZ handling around the object's
 * lifetime.
 */
#include "support/file_size_limit.h"

namespace rowcrate::test
{

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    if (getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
        return;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &m_previousAction);
    rlimit limited = m_previous;
    limited.rlim_cur = bytes;
    // Only the soft limit changes, and the destructor restores it only when this call succeeded.
    m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_active)
        setrlimit(RLIMIT_FSIZE, &m_previous);
    sigaction(SIGXFSZ, &m_previousAction, nullptr);
}

} // namespace rowcrate::test

/*
 * Deletes the named file when its owner is destroyed or move-assigned over; release() hands the
 * name on without deleting.
 */
#include "core/scoped_temp_file.h"

#include <QFile>

namespace rowcrate
{

ScopedTempFile &ScopedTempFile::operator=(ScopedTempFile &&other) noexcept
{
    if (this != &other) {
        // The old file is deleted before the other's name is taken over.
        remove();
        m_fileName = other.release();
    }
    return *this;
}

ScopedTempFile::~ScopedTempFile()
{
    remove();
}

QString ScopedTempFile::release()
{
    return std::exchange(m_fileName, QString());
}

void ScopedTempFile::remove()
{
    if (!m_fileName.isEmpty())
        QFile::remove(m_fileName);
}

} // namespace rowcrate

#include "output/utf16_le_file.h"

#include <QtEndian>

namespace rowcrate
{

bool Utf16LeFile::open(const QString &fileName)
{
    m_error.clear();
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail();
    static const char bom[] = {'\xFF', '\xFE'};
    if (m_file.write(bom, 2) != 2)
        return fail();
    return true;
}

bool Utf16LeFile::write(QStringView text)
{
    if (!m_error.isEmpty())
        return false;
    const qint64 bytes = text.size() * qint64(sizeof(char16_t));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (m_file.write(reinterpret_cast<const char *>(text.utf16()), bytes) != bytes)
        return fail();
#else
    QByteArray swapped(bytes, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), swapped.data());
    if (m_file.write(swapped) != bytes)
        return fail();
#endif
    return true;
}

bool Utf16LeFile::close()
{
    if (m_file.isOpen()) {
        if (!m_file.flush() && m_error.isEmpty())
            fail();
        m_file.close();
    }
    return m_error.isEmpty();
}

bool Utf16LeFile::fail()
{
    if (m_error.isEmpty())
        m_error = m_file.errorString();
    return false;
}

} // namespace rowcrate

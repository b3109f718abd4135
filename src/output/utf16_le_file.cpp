/*
 * Writes a UTF-16 little-endian text file through a PendingFile. open() creates the pending file
 * and writes the byte-order mark, write() appends raw code units, and commit() puts the file in
 * place. Every failure goes through fail(), which keeps the first error and discards the pending
 * file, so later writes and commit() return false.
 */
#include "output/utf16_le_file.h"

#include <QtEndian>

namespace rowcrate
{

bool Utf16LeFile::open(const QString &fileName)
{
    m_error.clear();
    m_file = std::make_unique<PendingFile>(fileName);
    if (!m_file->open())
        return fail();
    static const char bom[] = {'\xFF', '\xFE'};
    if (m_file->device()->write(bom, 2) != 2)
        return fail();
    return true;
}

bool Utf16LeFile::write(QStringView text)
{
    if (!m_error.isEmpty() || !m_file)
        return false;
    QFile *device = m_file->device();
    const qint64 bytes = text.size() * qint64(sizeof(char16_t));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // On little-endian hosts the code units are written as they are, two bytes each.
    if (device->write(reinterpret_cast<const char *>(text.utf16()), bytes) != bytes)
        return fail();
#else
    // On big-endian hosts each unit is first swapped into a buffer of the same byte size.
    QByteArray swapped(bytes, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), swapped.data());
    if (device->write(swapped) != bytes)
        return fail();
#endif
    return true;
}

bool Utf16LeFile::commit()
{
    if (!m_error.isEmpty() || !m_file)
        return false;
    if (!m_file->commit())
        return fail();
    return true;
}

bool Utf16LeFile::fail()
{
    if (m_error.isEmpty() && m_file) {
        QFile *device = m_file->device();
        // The device's own error text is preferred, then the PendingFile's, then a generic message
        // naming the target file.
        m_error = device && device->error() != QFileDevice::NoError ? device->errorString()
                                                                    : m_file->errorString();
        if (m_error.isEmpty())
            m_error = QStringLiteral("Cannot write \"%1\"").arg(m_file->target());
    }
    // The pending file is discarded even when an error was already kept, so the old file is never
    // replaced.
    if (m_file)
        m_file->discard();
    return false;
}

} // namespace rowcrate

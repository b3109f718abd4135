#include "core/temp_file_list.h"

#include <QFile>

#include <utility>

namespace rowcrate
{

namespace
{

// The name less the extension of its last path component; empty when it has none.
QString withoutLastExtension(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash + 1)
        return {}; // no extension, or a name that is nothing but one
    return fileName.left(dot);
}

} // namespace

TempFileList::~TempFileList()
{
    cleanup();
}

void TempFileList::addTempFile(const QString &fileName)
{
    m_fileNames.append(fileName);
}

void TempFileList::cleanup()
{
    for (const QString &fileName : std::as_const(m_fileNames)) {
        QFile::remove(fileName);
        const QString base = withoutLastExtension(fileName);
        if (!base.isEmpty())
            QFile::remove(base);
    }
    m_fileNames.clear();
}

} // namespace rowcrate

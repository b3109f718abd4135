#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

/**
 * Files written into the temporary folder for other programs to open, deleted when the list
 * is cleaned up or destroyed. Each entry is a unique temporary file name with an extension
 * appended, so cleaning up deletes the name as listed and the name without its last extension.
 * Errors while deleting are ignored: a file another program still holds is simply left.
 */
class TempFileList
{
  public:
    TempFileList() = default;
    TempFileList(const TempFileList &) = delete;
    TempFileList &operator=(const TempFileList &) = delete;
    ~TempFileList();

    void addTempFile(const QString &fileName);
    QStringList fileNames() const { return m_fileNames; }
    /// Deletes every listed file (and its extension-less twin) in order, then empties the list.
    void cleanup();

  private:
    QStringList m_fileNames;
};

} // namespace rowcrate

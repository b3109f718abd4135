#pragma once

#include <QFile>
#include <QString>
#include <QStringView>

namespace rowcrate
{

/// A file written as UTF-16 little-endian text that starts with the byte-order
/// mark FF FE. Callers hand over large pieces of text; errors are kept and
/// reported by errorString() (the first failure wins, later writes are no-ops).
class Utf16LeFile
{
  public:
    /// Creates or truncates the file and writes the byte-order mark.
    bool open(const QString &fileName);
    bool write(QStringView text);
    /// Flushes and closes; false when anything failed since open().
    bool close();
    QString errorString() const { return m_error; }

  private:
    bool fail();

    QFile m_file;
    QString m_error;
};

} // namespace rowcrate

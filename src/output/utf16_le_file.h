#pragma once

#include "core/pending_file.h"

#include <QString>
#include <QStringView>

#include <memory>

namespace rowcrate
{

/// A file written as UTF-16 little-endian text that starts with the byte-order
/// mark FF FE. Callers hand over large pieces of text; errors are kept and
/// reported by errorString() (the first failure wins, later writes are no-ops).
/// The file replaces an existing one only on commit(); until then, and when
/// abandoned, the old file stays as it was.
class Utf16LeFile
{
  public:
    /// Starts the new file and writes the byte-order mark.
    bool open(const QString &fileName);
    bool write(QStringView text);
    /// Puts the complete file in place; false when anything failed since open().
    bool commit();
    QString errorString() const { return m_error; }

  private:
    bool fail();

    std::unique_ptr<PendingFile> m_file;
    QString m_error;
};

} // namespace rowcrate

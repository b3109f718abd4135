#pragma once

#include <QByteArray>
#include <QString>

namespace rowcrate::test
{

/// Points the system's temporary folder (TMPDIR, which QDir::tempPath() reads on every call)
/// at `folder` until destroyed, so a test can see every temporary file and table folder made.
class ScopedTempPath
{
  public:
    explicit ScopedTempPath(const QString &folder);
    ~ScopedTempPath();
    ScopedTempPath(const ScopedTempPath &) = delete;
    ScopedTempPath &operator=(const ScopedTempPath &) = delete;

  private:
    bool m_hadValue = false;
    QByteArray m_previous;
};

} // namespace rowcrate::test

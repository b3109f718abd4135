/*
 * Points TMPDIR at the given folder on construction. On destruction it restores the old value, or
 * unsets the variable when none was set, so set-but-empty and unset stay apart.
 */
#include "support/scoped_temp_path.h"

#include <QFile>

namespace rowcrate::test
{

ScopedTempPath::ScopedTempPath(const QString &folder)
    : m_hadValue(qEnvironmentVariableIsSet("TMPDIR")), m_previous(qgetenv("TMPDIR"))
{
    qputenv("TMPDIR", QFile::encodeName(folder));
}

ScopedTempPath::~ScopedTempPath()
{
    if (m_hadValue)
        qputenv("TMPDIR", m_previous);
    else
        qunsetenv("TMPDIR");
}

} // namespace rowcrate::test

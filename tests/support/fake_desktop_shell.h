#pragma once

#include "dialogs/desktop_shell.h"

#include <QMap>
#include <QStringList>

namespace rowcrate::test
{

/// Answers open() from a table (None for anything not in it) and records every call.
class FakeDesktopShell : public DesktopShell
{
  public:
    ShellError open(const QString &target) override
    {
        opened.append(target);
        return results.value(target, ShellError::None);
    }
    void explore(const QString &folder) override { explored.append(folder); }

    QMap<QString, ShellError> results;
    QStringList opened;
    QStringList explored;
};

} // namespace rowcrate::test

#pragma once

#include "core/desktop_shell.h"

#include <QMap>
#include <QStringList>

namespace rowcrate::test
{

/// Answers open() from a table (`otherwise` for anything not in it), explore() with
/// `exploreResult`, and records every call.
class FakeDesktopShell : public DesktopShell
{
  public:
    ShellError open(const QString &target) override
    {
        opened.append(target);
        return results.value(target, otherwise);
    }
    ShellError explore(const QString &folder) override
    {
        explored.append(folder);
        return exploreResult;
    }

    QMap<QString, ShellError> results;
    ShellError otherwise = ShellError::None;
    ShellError exploreResult = ShellError::None;
    QStringList opened;
    QStringList explored;
};

} // namespace rowcrate::test

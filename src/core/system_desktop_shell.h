#pragma once

#include "core/desktop_shell.h"

namespace rowcrate
{

/**
 * The desktop shell of the running session, through QDesktopServices.
 *
 * Before a local file is handed over it is checked, so the usual failures get their reason:
 * a missing file (FileNotFound) or folder (PathNotFound), an unreadable file (AccessDenied),
 * and a file type for which the desktop's "xdg-mime" registry names no program
 * (NoAssociation; skipped when xdg-mime is not installed). A refusal of the desktop service
 * itself is reported as NoAssociation. Anything that is not an existing path with a URL scheme
 * ("https:", "mailto:", ...) is opened as a URL.
 */
class SystemDesktopShell : public DesktopShell
{
  public:
    ShellError open(const QString &target) override;
    /// Checks the folder as open() checks a file (a missing folder, no file manager known to
    /// xdg-mime) before handing it to the desktop; an empty path is the current folder.
    ShellError explore(const QString &folder) override;

    /// The reason a local file or folder cannot be opened as found on disk, or None.
    static ShellError checkLocalPath(const QString &path);

  private:
    /// Hands an existing local file or folder to the program the desktop has for it.
    static ShellError openLocal(const QString &path);
};

} // namespace rowcrate

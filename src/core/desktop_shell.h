#pragma once

#include <QString>

namespace rowcrate
{

/// Why the desktop could not open something. The numbers are the reason codes the program's
/// failure texts are keyed by (see ShellHelpers::reasonText); None means it was opened.
enum class ShellError {
    None = -1,
    OutOfResources = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    NotEnoughMemory = 8,
    InvalidExecutable = 11,
    SharingViolation = 26,
    AssociationIncomplete = 27,
    DdeTimeout = 28,
    DdeFailed = 29,
    DdeBusy = 30,
    NoAssociation = 31,
    LibraryNotFound = 32,
};

/**
 * The desktop shell: opens documents, folders and links with the programs the user chose for
 * them and shows folders in the file manager. Calls return without waiting for the program
 * they start. Tests replace it with a fake.
 */
class DesktopShell
{
  public:
    virtual ~DesktopShell() = default;

    /// Opens a document or folder path, a URL or a "mailto:" link; the reason when it cannot.
    virtual ShellError open(const QString &target) = 0;
    /// Shows `folder` in the file manager; the reason when it cannot.
    virtual ShellError explore(const QString &folder) = 0;
};

} // namespace rowcrate

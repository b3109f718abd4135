#pragma once

#include "dialogs/desktop_shell.h"

#include <QString>

namespace rowcrate
{

class MessageService;

/**
 * Hands documents, links and folders to the desktop shell. Only openLink() reports failures,
 * through the message service; it keeps no state. Both services must outlive it.
 */
class ShellHelpers
{
  public:
    ShellHelpers(DesktopShell &shell, MessageService &messages);

    /// Opens a path, URL or "mailto:" link; on a failure with a known reason shows the error
    /// box "Failed to open link" with the link and the reason.
    void openLink(const QString &text);
    /// Opens a file; when that fails, shows its folder instead, silently.
    void openFileOrFolder(const QString &path);
    /// Shows a folder in the file manager; failures are ignored.
    void exploreFolder(const QString &path);

    /// The reason text of `error`; empty for None and for values without a text.
    static QString reasonText(ShellError error);
    /// The second text of the failure report for `link`.
    static QString failureText(const QString &link, const QString &reason);
    /// Everything up to and including the last '/' of `path` (empty when there is none).
    static QString folderPart(const QString &path);

  private:
    DesktopShell &m_shell;
    MessageService &m_messages;
};

} // namespace rowcrate

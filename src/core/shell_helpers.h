#pragma once

#include "core/desktop_shell.h"

#include <QString>

namespace rowcrate
{

class MessageService;

/**
 * Hands documents, links and folders to the desktop shell. openLink() reports failures through
 * the message service, openFileOrFolder() when neither the file nor its folder could be shown,
 * tryOpen() hands its reason back; it keeps no state. Both services must outlive it.
 */
class ShellHelpers
{
  public:
    ShellHelpers(DesktopShell &shell, MessageService &messages);

    /// Opens a path, URL or "mailto:" link; on a failure with a known reason shows the error
    /// box "Failed to open link" with the link and the reason.
    void openLink(const QString &text);
    /// Opens a file; when that fails, shows its folder instead, silently. When the folder cannot
    /// be shown either, shows the error box of openLink() with the reason the file could not.
    void openFileOrFolder(const QString &path);
    /// Shows a folder in the file manager; failures are ignored.
    void exploreFolder(const QString &path);
    /// Opens a path or link without any message: the reason in plain words when it could not
    /// be opened (plainReason()), empty when it was.
    QString tryOpen(const QString &target);

    /// The reason text of `error`; empty for None and for values without a text.
    static QString reasonText(ShellError error);
    /// A short reason for messages of this program's own: unlike reasonText(), which keeps the
    /// shell's wording, it names what the user can act on ("No program is set up to open files
    /// of this type.").
    static QString plainReason(ShellError error);
    /// The second text of the failure report for `link`.
    static QString failureText(const QString &link, const QString &reason);
    /// Everything up to and including the last '/' of `path` (empty when there is none).
    static QString folderPart(const QString &path);

  private:
    DesktopShell &m_shell;
    MessageService &m_messages;
};

} // namespace rowcrate

/*
 * Turns desktop-shell results into user messages. Each action calls the shell's open() or
 * explore() and maps the returned ShellError through reasonText(), which keeps the shell's
 * wording, or plainReason(), which gives shorter translated wording. openLink() and
 * openFileOrFolder() then show failureText() in an error box. The class holds only references to
 * the two services.
 */
#include "core/shell_helpers.h"

#include "core/message_service.h"

#include <QCoreApplication>

namespace rowcrate
{

ShellHelpers::ShellHelpers(DesktopShell &shell, MessageService &messages)
    : m_shell(shell), m_messages(messages)
{
}

void ShellHelpers::openLink(const QString &text)
{
    const QString reason = reasonText(m_shell.open(text));
    // An empty reason covers both success and an error without a text, so such failures stay
    // silent.
    if (reason.isEmpty())
        return;
    m_messages.showErrorBox(QCoreApplication::translate("rowcrate", "Failed to open link"),
                            failureText(text, reason));
}

void ShellHelpers::openFileOrFolder(const QString &path)
{
    const ShellError opened = m_shell.open(path);
    if (opened == ShellError::None)
        return;
    // With no '/' in the path, folderPart() is empty and the shell is asked to explore an empty
    // path.
    const ShellError explored = m_shell.explore(folderPart(path));
    if (explored == ShellError::None)
        return;
    // Nothing opened at all: without a message the click would seem to do nothing.
    QString reason = reasonText(opened);
    // The folder's reason is used only when the file's has no text; unlike openLink(), the box
    // appears even when both are empty.
    if (reason.isEmpty())
        reason = reasonText(explored);
    m_messages.showErrorBox(QCoreApplication::translate("rowcrate", "Failed to open link"),
                            failureText(path, reason));
}

void ShellHelpers::exploreFolder(const QString &path)
{
    (void)m_shell.explore(path);
}

QString ShellHelpers::tryOpen(const QString &target)
{
    return plainReason(m_shell.open(target));
}

QString ShellHelpers::plainReason(ShellError error)
{
    switch (error) {
    case ShellError::None:
        return {};
    case ShellError::FileNotFound:
        return QCoreApplication::translate("rowcrate", "The file does not exist.");
    case ShellError::PathNotFound:
        return QCoreApplication::translate("rowcrate", "Its folder does not exist.");
    case ShellError::AccessDenied:
        return QCoreApplication::translate("rowcrate", "The file may not be read.");
    case ShellError::NoAssociation:
        return QCoreApplication::translate("rowcrate",
                                           "No program is set up to open files of this type.");
    default:
        break;
    }
    // Codes without their own case fall back to the shell wording, and then to a generic sentence,
    // so every error other than None yields a text.
    const QString reason = reasonText(error);
    return reason.isEmpty() ? QCoreApplication::translate("rowcrate", "The desktop refused it.")
                            : reason;
}

QString ShellHelpers::reasonText(ShellError error)
{
    switch (error) {
    case ShellError::None:
        return {};
    case ShellError::OutOfResources:
        return QStringLiteral("The operating system is out of memory or resources.");
    case ShellError::FileNotFound:
        return QStringLiteral("The specified file was not found.");
    case ShellError::PathNotFound:
        return QStringLiteral("The specified path was not found.");
    case ShellError::AccessDenied:
        return QStringLiteral("The operating system denied access to the specified file.");
    case ShellError::NotEnoughMemory:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case ShellError::InvalidExecutable:
        return QStringLiteral(
            "The .exe file is invalid (non-Microsoft Win32 .exe or error in .exe image).");
    case ShellError::SharingViolation:
        return QStringLiteral("A sharing violation occurred.");
    case ShellError::AssociationIncomplete:
        return QStringLiteral("The file name association is incomplete or invalid.");
    case ShellError::DdeTimeout:
        return QStringLiteral(
            "The DDE transaction could not be completed because the request timed out.");
    case ShellError::DdeFailed:
        return QStringLiteral("The DDE transaction failed.");
    case ShellError::DdeBusy:
        return QStringLiteral("The Dynamic Data Exchange (DDE) transaction could not be "
                              "completed because other DDE transactions were being processed.");
    case ShellError::NoAssociation:
        return QStringLiteral("There is no application associated with the given file name "
                              "extension. This error will also be returned if you attempt to "
                              "print a file that is not printable.");
    case ShellError::LibraryNotFound:
        return QStringLiteral("The specified dynamic-link library (DLL) was not found.");
    }
    // Reached only for values outside the listed cases, which therefore have no text.
    return {};
}

QString ShellHelpers::failureText(const QString &link, const QString &reason)
{
    // A blank line separates the three parts: "Failed to open the link: ", then the link, then the
    // reason.
    const QString twoBreaks = QStringLiteral("\r\n\r\n");
    return QStringLiteral("Failed to open the link: ") + twoBreaks + link + twoBreaks + reason;
}

QString ShellHelpers::folderPart(const QString &path)
{
    // Only '/' counts: "/data/a.txt" gives "/data/", and "a.txt" gives -1 + 1 = 0 characters, the
    // empty string.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace rowcrate

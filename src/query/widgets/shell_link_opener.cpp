/*
 * Hands the image viewer's "Open" request straight to the shell helpers.
 */
#include "query/widgets/shell_link_opener.h"

#include "core/shell_helpers.h"

namespace rowcrate
{

void ShellLinkOpener::openLink(const QString &target)
{
    m_shell.openLink(target);
}

} // namespace rowcrate

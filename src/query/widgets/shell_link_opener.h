#pragma once

#include "query/widgets/binary_viewer.h"

namespace rowcrate
{

class ShellHelpers;

/// The image viewer's "Open" through the shell helpers, which report a file that cannot be
/// opened with its reason. The helpers must outlive it.
class ShellLinkOpener : public BinaryViewer::LinkOpener
{
  public:
    explicit ShellLinkOpener(ShellHelpers &shell) : m_shell(shell) {}
    void openLink(const QString &target) override;

  private:
    ShellHelpers &m_shell;
};

} // namespace rowcrate

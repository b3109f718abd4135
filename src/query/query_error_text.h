#pragma once

#include <QString>

namespace rowcrate {

/// The text a failed local query shows on the Messages tab: the engine's
/// prefixes "NexusDB:" and then "nxQuery:" removed wherever they occur (exact
/// case), then blanks and control characters trimmed at both ends.
QString cleanQueryErrorText(const QString &message);

} // namespace rowcrate

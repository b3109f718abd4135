#pragma once

#include <QByteArray>
#include <QString>

namespace rowcrate
{

/**
 * The version-history text an update offers: HTML whose braces are escaped as "<openbrace>" and
 * "<closebrace>" and which names its version in a comment line
 * "<!-- version:1.2.0 timestamp:20261201 -->".
 */
class VersionHistory
{
  public:
    /// The bytes decoded as UTF-8 with the brace escapes replaced.
    static QString decode(const QByteArray &text);
    /// The version of the first line whose tag names one: the text after "<!-- version:" up to
    /// the next space. Empty when no line does (no tag, or no space after the version).
    static QString latestVersion(const QString &html);
};

} // namespace rowcrate

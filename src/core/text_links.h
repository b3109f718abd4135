#pragma once

#include <QString>

namespace rowcrate
{

/**
 * Plain text as HTML for a read-only text view, with web addresses ("http://", "https://",
 * "ftp://", "www."), "mailto:" links and mail addresses turned into links. Line breaks and
 * spaces are kept (pre-wrap). A "www." address links to "http://www..."; a mail address links
 * to "mailto:" + the address. Trailing sentence punctuation is not part of a link.
 */
QString linkifyPlainText(const QString &text);

} // namespace rowcrate

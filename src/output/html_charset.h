#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace rowcrate
{

/// The character set an HTML page template declares, found the way browsers prescan a page:
/// the first `<meta charset=...>`, or `<meta http-equiv="Content-Type" content="...;
/// charset=...">`, outside comments, in any letter case, with the attribute values quoted or
/// bare, and the tag free to span lines.
class HtmlCharset
{
  public:
    /// The declared label, trimmed and in lower case; empty when the template declares none.
    static QString declared(const QStringList &templateLines);

    /// The label a page declaring `label` is written in: empty for UTF-8 (no declaration, a
    /// UTF-8 label, or a UTF-16 one, which browsers read as UTF-8 when a meta tag declares it),
    /// else `label` itself.
    static QString encodingFor(const QString &label);

    /// The charset in a Content-Type value such as "text/html; charset=iso-8859-1", or empty.
    static QString fromContentType(QStringView content);
};

} // namespace rowcrate

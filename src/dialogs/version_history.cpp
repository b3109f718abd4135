/*
 * Turns the raw history bytes into displayable HTML and finds the version they announce. decode
 * undoes the brace escapes; latestVersion scans line by line and returns the first tag that has a
 * non-empty version.
 */
#include "dialogs/version_history.h"

#include <QStringList>

namespace rowcrate
{

QString VersionHistory::decode(const QByteArray &text)
{
    QString html = QString::fromUtf8(text);
    html.replace(QStringLiteral("<openbrace>"), QStringLiteral("{"));
    html.replace(QStringLiteral("<closebrace>"), QStringLiteral("}"));
    return html;
}

QString VersionHistory::latestVersion(const QString &html)
{
    static const QString tag = QStringLiteral("<!-- version:");
    const QStringList lines = html.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(tag);
        if (at < 0)
            continue;
        const qsizetype start = at + tag.size();
        // For "<!-- version:1.2.0 timestamp:20261201 -->", the text between the tag and this space
        // is "1.2.0".
        const qsizetype space = line.indexOf(QLatin1Char(' '), start);
        if (space < 0)
            continue;
        const QString version = line.mid(start, space - start);
        if (!version.isEmpty())
            return version;
    }
    return {};
}

} // namespace rowcrate

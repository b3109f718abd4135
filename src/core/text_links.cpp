/*
 * Turns plain text into pre-wrapped HTML in which web addresses, mailto links and bare mail
 * addresses become anchors. Line endings are normalised to "\n", then each regex match is trimmed
 * of trailing sentence punctuation; the text between matches is HTML-escaped and each link becomes
 * an escaped anchor.
 */
#include "core/text_links.h"

#include <QRegularExpression>

namespace rowcrate
{

namespace
{

const QRegularExpression &linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:(?:https?|ftp)://|www\.|mailto:)[^\s<>"]+)"
                       R"(|[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString hrefFor(const QString &link)
{
    if (link.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QStringLiteral("http://") + link;
    if (!link.contains(QLatin1String(":")) && link.contains(QLatin1Char('@')))
        return QStringLiteral("mailto:") + link;
    return link;
}

// How many characters at the end of `link` are punctuation that ends the sentence around it.
qsizetype trailingPunctuation(const QString &link)
{
    static const QString kPunctuation = QStringLiteral(".,;:!?)]}'");
    qsizetype count = 0;
    while (count < link.size() && kPunctuation.contains(link.at(link.size() - 1 - count)))
        ++count;
    return count;
}

} // namespace

QString linkifyPlainText(const QString &text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QString html = QStringLiteral("<div style=\"white-space: pre-wrap;\">");
    qsizetype position = 0;
    QRegularExpressionMatchIterator it = linkPattern().globalMatch(normalised);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString link = match.captured();
        link.chop(trailingPunctuation(link));
        // If chopping leaves nothing, the match is skipped and its text is emitted later as plain
        // text.
        if (link.isEmpty())
            continue;
        html += normalised.mid(position, match.capturedStart() - position).toHtmlEscaped();
        html += QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(hrefFor(link).toHtmlEscaped(), link.toHtmlEscaped());
        // Moves past the trimmed link only, so the chopped punctuation is escaped as plain text in
        // the next segment.
        position = match.capturedStart() + link.size();
    }
    html += normalised.mid(position).toHtmlEscaped();
    html += QStringLiteral("</div>");
    return html;
}

} // namespace rowcrate

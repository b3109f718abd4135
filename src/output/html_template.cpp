/*
 * Supplies the page template for the HTML export: either a built-in default page or a file's text
 * split into lines. It also finds the first closing body tag, which marks where the table goes.
 * load() returns the default when no file is named or the file does not exist, so only a failed
 * read returns false.
 */
#include "output/html_template.h"

#include "core/text_codec.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace rowcrate
{

// Declares UTF-8 through http-equiv with the meta tag split over two lines, and styles the sep
// rows and header cells the writer emits.
QStringList HtmlTemplate::builtInDefault()
{
    return {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\""),
        QStringLiteral("content=\"text/html; charset=utf-8\">"),
        QStringLiteral("<meta name=\"GENERATOR\" content=\"Rowcrate\">"),
        QStringLiteral("<title>Data exported by Rowcrate</title>"),
        QString(),
        QStringLiteral("<style type=\"text/css\">"),
        QStringLiteral("table {"),
        QStringLiteral("  border-width: 1px;"),
        QStringLiteral("  border-spacing: 1px;"),
        QStringLiteral("  border-style: outset;"),
        QStringLiteral("  border-color: gray;"),
        QStringLiteral("  border-collapse: collapse;"),
        QStringLiteral("  background-color: white;"),
        QStringLiteral("}"),
        QStringLiteral("\t"),
        QStringLiteral(" tr.sep {"),
        QStringLiteral("  background-color: #f5f5f5;"),
        QStringLiteral("}\t"),
        QString(),
        QStringLiteral("td.header {"),
        QStringLiteral("  background-color: #dddddd;"),
        QStringLiteral("  font-weight: bold;   \t"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("td {"),
        QStringLiteral("  border-width: 1px;"),
        QStringLiteral("  padding: 2px 8px 2px 8px;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("</style>"),
        QStringLiteral(" "),
        QStringLiteral("</head>"),
        QString(),
        QStringLiteral("<body bgcolor=\"#FFFFFF\">"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
}

bool HtmlTemplate::load(const QString &fileName, QStringList *lines, QString *error)
{
    // A missing file is not an error; the default template is used instead.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName)) {
        *lines = builtInDefault();
        return true;
    }
    DecodedText text;
    // On a failed read lines is left unchanged.
    if (!TextCodec::readTextFile(fileName, text, *error))
        return false;
    *lines = splitLines(text.text);
    return true;
}

QStringList HtmlTemplate::splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Splits on CR LF, LF or CR alike; e.g. 'a\r\nb\n' gives 'a' and 'b'.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A trailing line break adds no empty last line, and empty text gives no lines at all.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

HtmlTemplate::BodyEnd HtmlTemplate::findBodyEnd(const QStringList &lines)
{
    // Matches any case and spaces before '>', e.g. '</BODY >'; a tag split across two lines is not
    // found.
    static const QRegularExpression tag(QStringLiteral("</body\\s*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = tag.match(lines[i]);
        // The line index and the column where the match starts are where the writer splits the
        // template.
        if (m.hasMatch())
            return {i, m.capturedStart()};
    }
    return {};
}

} // namespace rowcrate

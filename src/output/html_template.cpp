#include "output/html_template.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <array>

namespace rowcrate
{

namespace
{

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; unassigned bytes map
// to the C1 control of the same value, as the platform's code page does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeCp1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *dst++ = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
    }
    return out;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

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
    if (fileName.isEmpty() || !QFileInfo::exists(fileName)) {
        *lines = builtInDefault();
        return true;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    *lines = splitLines(decode(file.readAll()));
    return true;
}

QString HtmlTemplate::decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    return decodeCp1252(bytes);
}

QStringList HtmlTemplate::splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

HtmlTemplate::BodyEnd HtmlTemplate::findBodyEnd(const QStringList &lines)
{
    static const QRegularExpression tag(QStringLiteral("</body\\s*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = tag.match(lines[i]);
        if (m.hasMatch())
            return {i, m.capturedStart()};
    }
    return {};
}

} // namespace rowcrate

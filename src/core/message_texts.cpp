/*
 * Builds the message box's strings. Captions and headings depend on the kind and go through
 * translation lookup. The body joins two texts with a blank line, and the About line carries a
 * date formatted for the locale. The file also makes a CR LF clipboard form of a text, a
 * percent-encoded mailto link, and the support address read from settings, with a built-in default
 * when that setting is empty.
 */
#include "core/message_texts.h"

#include "core/settings_store.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace rowcrate
{

namespace
{

const QString kCrLf = QStringLiteral("\r\n");
const QString kProgramName = QStringLiteral("Rowcrate Viewer");

// Looks texts up in the "rowcrate" translation context; a text with no translation comes back
// unchanged.
QString tr(const char *text)
{
    return QCoreApplication::translate("rowcrate", text);
}

} // namespace

QString MessageTexts::windowCaption(MessageKind kind)
{
    return kind == MessageKind::About ? tr("About") : tr("Error");
}

QString MessageTexts::heading(MessageKind kind)
{
    return kind == MessageKind::About ? tr("About ") + kProgramName : tr("Application error");
}

QString MessageTexts::body(const QString &firstText, const QString &secondText)
{
    return firstText + kCrLf + kCrLf + secondText;
}

QString MessageTexts::aboutText(const QString &version, const QDate &releaseDate,
                                const QLocale &locale)
{
    return tr("Version ") + version + tr(" (release date: ") +
           locale.toString(releaseDate, QLocale::LongFormat) + QStringLiteral(")");
}

QString MessageTexts::clipboardText(const QString &text)
{
    QString normalised = text;
    // CR LF pairs are replaced first so each counts as one break, then lone CRs count as breaks
    // too; for example "a\r\nb\rc\n" splits into "a", "b", "c" and an empty tail.
    normalised.replace(kCrLf, QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break after the last line ends it; it opens no new line
    QString result;
    for (const QString &line : std::as_const(lines))
        result += line + kCrLf;
    return result;
}

QString MessageTexts::mailtoLink(const QString &address, const QString &subject)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    url.setQuery(query);
    // toEncoded percent-encodes everything outside ASCII, so reading the bytes as Latin-1 loses
    // nothing.
    return QString::fromLatin1(url.toEncoded());
}

QString MessageTexts::supportAddress(const SettingsStore &settings)
{
    const QString address = settings.readString(QStringLiteral("Settings\\SupportAddress"));
    return address.isEmpty() ? QStringLiteral("support@example.com") : address;
}

} // namespace rowcrate

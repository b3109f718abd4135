/*
 * Reads and writes report settings as a small XML document with one root element and one child
 * element per setting. A colour is written as a ColorIdentifiers name when one exists, otherwise
 * as a decimal number, and is read back either way. load() parses into a copy and assigns it only
 * when the whole document read without error. save() writes through a PendingFile and commits it
 * only when writing raised no error.
 */
#include "output/report_settings.h"

#include "core/pending_file.h"
#include "output/color_identifiers.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace rowcrate
{

namespace
{

const QString kRoot = QStringLiteral("TReportSettings");

QString colorText(qint32 value)
{
    return ColorIdentifiers::identifierOf(value).value_or(QString::number(value));
}

void readColor(const QString &text, qint32 &value)
{
    // A known identifier wins; otherwise a decimal integer is accepted, and any other text leaves
    // the colour as it was.
    if (const std::optional<qint32> known = ColorIdentifiers::valueOf(text.trimmed())) {
        value = *known;
        return;
    }
    bool ok = false;
    const qint32 number = text.trimmed().toInt(&ok);
    if (ok)
        value = number;
}

void readInteger(const QString &text, int &value)
{
    bool ok = false;
    // Text that is not an integer, such as "12pt", keeps the previous value.
    const int number = text.trimmed().toInt(&ok);
    if (ok)
        value = number;
}

void readBoolean(const QString &text, bool &value)
{
    // Only True or False, in any letter case, change the value; "1" or "yes" leave it as it was.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        value = true;
    else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        value = false;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

ReportSettings ReportSettings::defaults()
{
    ReportSettings s;
    s.headerColor = ColorIdentifiers::clBlack;
    s.headerBGColor = ColorIdentifiers::clInfoBk;
    s.font = QStringLiteral("Courier New");
    s.fontSize = 10;
    s.color = ColorIdentifiers::clBlack;
    s.bgColor = ColorIdentifiers::clWhite;
    s.maxCellWidth = 400;
    s.landscapeOrientation = true;
    return s;
}

bool ReportSettings::load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != kRoot) {
        setError(error, QStringLiteral("%1 is not a report settings file.").arg(fileName));
        return false;
    }
    // Read into a copy, so a damaged document changes nothing.
    ReportSettings read = *this;
    // Because reading starts from the current values, an element that is missing or unreadable
    // keeps its present setting, and unknown element names are read and ignored.
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        // Child elements of a setting are skipped, leaving only its own text, and the reader ends
        // on that element's end tag, ready for the next sibling.
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (name == QLatin1String("HeaderColor"))
            readColor(text, read.headerColor);
        else if (name == QLatin1String("HeaderBGColor"))
            readColor(text, read.headerBGColor);
        else if (name == QLatin1String("Font"))
            read.font = text;
        else if (name == QLatin1String("FontSize"))
            readInteger(text, read.fontSize);
        else if (name == QLatin1String("Color"))
            readColor(text, read.color);
        else if (name == QLatin1String("BGColor"))
            readColor(text, read.bgColor);
        else if (name == QLatin1String("MaxCellWidth"))
            readInteger(text, read.maxCellWidth);
        else if (name == QLatin1String("LandscapeOrientation"))
            readBoolean(text, read.landscapeOrientation);
    }
    // The loop also stops on a parse error, so this check tells a damaged document apart from the
    // root simply ending.
    if (xml.hasError()) {
        setError(error, xml.errorString());
        return false;
    }
    *this = read;
    return true;
}

bool ReportSettings::save(const QString &fileName, QString *error) const
{
    PendingFile file(fileName);
    if (!file.open()) {
        setError(error, file.errorString());
        return false;
    }
    QXmlStreamWriter xml(file.device());
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    xml.writeTextElement(QStringLiteral("HeaderColor"), colorText(headerColor));
    xml.writeTextElement(QStringLiteral("HeaderBGColor"), colorText(headerBGColor));
    // An empty font name is not written; on load the Font element is then absent and the current
    // font is kept.
    if (!font.isEmpty())
        xml.writeTextElement(QStringLiteral("Font"), font);
    xml.writeTextElement(QStringLiteral("FontSize"), QString::number(fontSize));
    xml.writeTextElement(QStringLiteral("Color"), colorText(color));
    xml.writeTextElement(QStringLiteral("BGColor"), colorText(bgColor));
    xml.writeTextElement(QStringLiteral("MaxCellWidth"), QString::number(maxCellWidth));
    xml.writeTextElement(QStringLiteral("LandscapeOrientation"),
                         landscapeOrientation ? QStringLiteral("True") : QStringLiteral("False"));
    xml.writeEndElement();
    xml.writeEndDocument();
    // A write error is reported with the device's error text, and the file is not committed.
    if (xml.hasError()) {
        setError(error, file.device()->errorString());
        return false;
    }
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

} // namespace rowcrate

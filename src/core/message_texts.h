#pragma once

#include "core/message_kind.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace rowcrate
{

class SettingsStore;

/**
 * The texts of the program's message box: captions and headings per kind, the body built from
 * two texts, the About text, the clipboard form of a body and the support-request link.
 * Captions and headings pass through the translation lookup.
 */
class MessageTexts
{
  public:
    static QString windowCaption(MessageKind kind);
    static QString heading(MessageKind kind);
    /// `firstText`, two CR LF and `secondText`.
    static QString body(const QString &firstText, const QString &secondText);
    /// "Version <version> (release date: <date in the long format of `locale`>)"; an empty
    /// version leaves the version part empty.
    static QString aboutText(const QString &version, const QDate &releaseDate,
                             const QLocale &locale = QLocale());
    /// Every line of `text`, each followed by CR LF (a text that already ends with a line break
    /// gets no further empty line).
    static QString clipboardText(const QString &text);
    /// A "mailto:" link to `address` whose subject is `subject`, percent-encoded.
    static QString mailtoLink(const QString &address, const QString &subject);
    /// The support address: the setting "Settings\SupportAddress", or a placeholder.
    static QString supportAddress(const SettingsStore &settings);
};

} // namespace rowcrate

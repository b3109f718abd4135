#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

namespace rowcrate
{

/// Turns text into the bytes of a named character set (any the C library's iconv knows, such
/// as "windows-1252", "iso-8859-2", "koi8-r" or "shift_jis"). A character the set cannot hold
/// is written as an HTML numeric character reference ("&#8364;"), so a page keeps every
/// character whatever set it declares. An empty name means UTF-8, where nothing needs a
/// reference.
class CharsetEncoder
{
  public:
    CharsetEncoder();
    ~CharsetEncoder();
    CharsetEncoder(const CharsetEncoder &) = delete;
    CharsetEncoder &operator=(const CharsetEncoder &) = delete;

    /// Selects the character set; false when it is not known, the encoder then writes UTF-8.
    bool open(const QString &charset);
    /// The name given to a successful open(); empty for UTF-8.
    QString charset() const { return m_charset; }

    /// The bytes of `text`. Each call ends in the set's initial shift state, so the pieces of
    /// a page can be encoded one after another.
    QByteArray encode(QStringView text);

  private:
    struct Converter;
    std::unique_ptr<Converter> m_converter;
    QString m_charset;
};

} // namespace rowcrate

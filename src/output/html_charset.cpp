/*
 * Finds the character set an HTML template declares, then maps that label to the encoding the page
 * is written in. declared() joins the lines and walks each '<'. It skips comments and hands each
 * meta tag to metaCharset(), which reads the tag's attributes through AttributeReader. An
 * http-equiv Content-Type tag falls back to fromContentType() to pull the label out of its content
 * value. encodingFor() then folds UTF-8 and UTF-16 labels into an empty result, which stands for a
 * UTF-8 page.
 */
#include "output/html_charset.h"

namespace rowcrate
{

namespace
{

// Only these five ASCII characters count as space here; other Unicode spaces are read as part of
// names and values.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

/// Reads the attributes of a tag from `pos` (just after its name) to its closing '>'.
class AttributeReader
{
  public:
    AttributeReader(QStringView text, qsizetype pos) : m_text(text), m_pos(pos) {}

    /// The next attribute; false at the end of the tag.
    bool next(QString &name, QString &value)
    {
        // Leading spaces and slashes are skipped, so the slash of a self-closing tag is never read
        // as an attribute.
        while (m_pos < m_text.size() && (isSpace(m_text[m_pos]) || m_text[m_pos] == u'/'))
            ++m_pos;
        if (m_pos >= m_text.size() || m_text[m_pos] == u'>')
            return false;
        const qsizetype nameStart = m_pos;
        // A name ends at space, '=', '>' or '/'; it is lower-cased, so 'CharSet' and 'charset'
        // compare equal.
        while (m_pos < m_text.size() && !isSpace(m_text[m_pos]) && m_text[m_pos] != u'=' &&
               m_text[m_pos] != u'>' && (m_text[m_pos] != u'/' || m_pos == nameStart))
            ++m_pos;
        name = m_text.mid(nameStart, m_pos - nameStart).toString().toLower();
        value.clear();
        skipSpaces();
        // An attribute without '=', such as a bare 'async', comes back with an empty value.
        if (m_pos >= m_text.size() || m_text[m_pos] != u'=')
            return true;
        ++m_pos;
        skipSpaces();
        if (m_pos >= m_text.size())
            return true;
        const QChar quote = m_text[m_pos];
        if (quote == u'"' || quote == u'\'') {
            // An unclosed quote takes the rest of the text as value and leaves the reader at the
            // end, so the next call returns false.
            const qsizetype end = m_text.indexOf(quote, m_pos + 1);
            const qsizetype stop = end < 0 ? m_text.size() : end;
            value = m_text.mid(m_pos + 1, stop - m_pos - 1).toString();
            m_pos = end < 0 ? stop : end + 1;
            return true;
        }
        // An unquoted value runs to the next space or '>'.
        const qsizetype valueStart = m_pos;
        while (m_pos < m_text.size() && !isSpace(m_text[m_pos]) && m_text[m_pos] != u'>')
            ++m_pos;
        value = m_text.mid(valueStart, m_pos - valueStart).toString();
        return true;
    }

  private:
    void skipSpaces()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }

    QStringView m_text;
    qsizetype m_pos;
};

/// The charset a meta tag whose attributes start at `pos` declares, or empty.
QString metaCharset(QStringView text, qsizetype pos)
{
    AttributeReader attributes(text, pos);
    QString name;
    QString value;
    bool contentTypeEquiv = false;
    QString content;
    // A charset attribute ends the search at once. Otherwise the last http-equiv and the last
    // content attribute seen decide, and content is used only if that http-equiv equals
    // content-type.
    while (attributes.next(name, value)) {
        if (name == u"charset")
            return value.trimmed().toLower();
        if (name == u"http-equiv")
            contentTypeEquiv = value.trimmed().compare(u"content-type", Qt::CaseInsensitive) == 0;
        else if (name == u"content")
            content = value;
    }
    return contentTypeEquiv ? HtmlCharset::fromContentType(content) : QString();
}

// True only when '<meta', in any case, is followed by a space or '/', so '<metadata ...>' and a
// bare '<meta>' are passed over.
bool startsMetaTag(QStringView text, qsizetype lt)
{
    constexpr QStringView kMeta = u"<meta";
    if (!text.mid(lt).startsWith(kMeta, Qt::CaseInsensitive))
        return false;
    const qsizetype after = lt + kMeta.size();
    return after < text.size() && (isSpace(text[after]) || text[after] == u'/');
}

} // namespace

QString HtmlCharset::declared(const QStringList &templateLines)
{
    // Joined with LF so that a tag spanning several lines is read as one.
    const QString text = templateLines.join(QLatin1Char('\n'));
    qsizetype pos = 0;
    while ((pos = text.indexOf(u'<', pos)) >= 0) {
        // Comments are skipped whole; an unclosed comment hides everything after it, so nothing is
        // declared.
        if (QStringView(text).mid(pos).startsWith(u"<!--")) {
            const qsizetype end = text.indexOf(QLatin1String("-->"), pos + 4);
            if (end < 0)
                return {};
            pos = end + 3;
            continue;
        }
        if (startsMetaTag(text, pos)) {
            // pos + 5 is just past '<meta', where its attributes begin.
            const QString charset = metaCharset(text, pos + 5);
            // A meta tag that declares nothing does not end the scan; the next '<' is tried.
            if (!charset.isEmpty())
                return charset;
        }
        ++pos;
    }
    return {};
}

QString HtmlCharset::encodingFor(const QString &label)
{
    static const QStringList utf8Labels = {
        QStringLiteral("utf-8"),
        QStringLiteral("utf8"),
        QStringLiteral("unicode-1-1-utf-8"),
        QStringLiteral("unicode11utf8"),
        QStringLiteral("unicode20utf8"),
        QStringLiteral("x-unicode20utf8"),
        QStringLiteral("utf-16"),
        QStringLiteral("utf-16le"),
        QStringLiteral("utf-16be"),
        QStringLiteral("unicode"),
        QStringLiteral("unicodefeff"),
        QStringLiteral("unicodefffe"),
        QStringLiteral("ucs-2"),
        QStringLiteral("iso-10646-ucs-2"),
        QStringLiteral("csunicode"),
    };
    // Trimmed and lower-cased before the lookup, so ' UTF-8' matches too; any other label, e.g.
    // 'ISO-8859-1', comes back as 'iso-8859-1'.
    const QString normalized = label.trimmed().toLower();
    return utf8Labels.contains(normalized) ? QString() : normalized;
}

QString HtmlCharset::fromContentType(QStringView content)
{
    qsizetype pos = 0;
    // Every 'charset' occurrence is tried in turn. One not followed by '=' (spaces allowed
    // between) resumes the search where the scan stopped, e.g. 'charsetx; charset=utf-8' still
    // finds 'utf-8'.
    while ((pos = content.indexOf(u"charset", pos, Qt::CaseInsensitive)) >= 0) {
        qsizetype i = pos + 7;
        while (i < content.size() && isSpace(content[i]))
            ++i;
        if (i >= content.size() || content[i] != u'=') {
            pos = i;
            continue;
        }
        ++i;
        while (i < content.size() && isSpace(content[i]))
            ++i;
        // 'charset=' at the very end, or a quote never closed, gives empty rather than a partial
        // label.
        if (i >= content.size())
            return {};
        const QChar quote = content[i];
        if (quote == u'"' || quote == u'\'') {
            const qsizetype end = content.indexOf(quote, i + 1);
            if (end < 0)
                return {};
            return content.mid(i + 1, end - i - 1).toString().trimmed().toLower();
        }
        // A bare value ends at space or ';', so 'text/html; charset=ISO-8859-1; x' gives
        // 'iso-8859-1'.
        qsizetype end = i;
        while (end < content.size() && !isSpace(content[end]) && content[end] != u';')
            ++end;
        return content.mid(i, end - i).toString().toLower();
    }
    return {};
}

} // namespace rowcrate

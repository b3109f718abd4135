/*
 * Turns UTF-16 text into UTF-8 XML content in one pass: runs of plain ASCII are copied whole, and
 * every other character is resolved to a code point and written as an entity, an _xHHHH_ escape or
 * UTF-8 bytes.
 */
#include "output/xlsx_xml_text.h"

#include <QChar>

#include <algorithm>
#include <cstdio>

namespace rowcrate
{

namespace
{

void appendEscape(QByteArray &out, char32_t codePoint)
{
    char text[8];
    // Four uppercase hex digits: CR (0x0D) gives _x000D_. Only code points below 0x20, U+FFFE and
    // U+FFFF arrive here, so seven characters and the NUL fit text[8].
    const int length = std::snprintf(text, sizeof text, "_x%04X_", unsigned(codePoint));
    out.append(text, length);
}

void appendUtf8(QByteArray &out, char32_t c)
{
    // Encoded by code point range: U+00E9 gives C3 A9, U+20AC gives E2 82 AC.
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

/// Printable ASCII that XML carries as it is.
bool isPlainAscii(char16_t c)
{
    // The quote is excluded too because the same output fills attribute values, such as the sheet
    // names in workbook.xml; DEL and above take the slower path.
    return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"';
}

} // namespace

void XlsxXmlText::append(QByteArray &out, QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Runs of plain ASCII, the bulk of most texts, are copied in one go.
        qsizetype end = i;
        while (end < size && isPlainAscii(units[end]))
            ++end;
        if (end > i) {
            const qsizetype at = out.size();
            out.resize(at + (end - i));
            // Each unit copied here is below 0x7F, so narrowing it to one byte is exact.
            std::copy(units + i, units + end, out.data() + at);
            i = end;
            if (i == size)
                break;
        }
        char32_t c = units[i];
        // A high surrogate followed by a low one becomes one code point and uses up both units;
        // any other surrogate becomes U+FFFD.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), units[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        switch (c) {
        case '&':
            out.append("&amp;");
            continue;
        case '<':
            out.append("&lt;");
            continue;
        case '>':
            out.append("&gt;");
            continue;
        case '"':
            out.append("&quot;");
            continue;
        default:
            break;
        }
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0xFFFE || c == 0xFFFF)
            appendEscape(out, c);
        else
            appendUtf8(out, c);
    }
}

} // namespace rowcrate

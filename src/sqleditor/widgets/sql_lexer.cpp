/*
 * A custom QScintilla lexer that colours SQL with one SqlTokenizer and can serve several editors
 * at once. Each editor's style-needed signal reaches handleStyleNeeded, which restyles from the
 * start of the line holding the editor's end-styled point. styleLines reads each line's bytes and
 * decodes them to UTF-16 with a byte offset for every code unit. It scans the line from the
 * previous line's saved scan state and writes styles back in bytes, storing the line's end state
 * as its line state for the next line. Default colours, paper and fonts come from the tokenizer's
 * style table, adjusted for a dark palette.
 */
#include "sqleditor/widgets/sql_lexer.h"

#include "widgetkit/sql_editor_defaults.h"

#include <QApplication>
#include <QByteArray>
#include <QPalette>

#include <algorithm>

namespace rowcrate
{

namespace
{

using Sci = QsciScintillaBase;

/// One line of the document as UTF-16 text plus, for each code unit, its byte offset in the line
/// (one extra entry for the end), so token bounds can be turned back into document positions.
struct DecodedLine {
    QString text;
    // Holds one entry per code unit plus one for the end, so it has text.size() + 1 entries.
    QList<long> byteOf;
};

// Malformed bytes become one U+FFFD each, as the editor shows them as single characters; the
// token bounds that matter all sit at ASCII bytes, so this never shifts a style.
DecodedLine decodeUtf8(const QByteArray &bytes)
{
    DecodedLine line;
    line.text.reserve(bytes.size());
    line.byteOf.reserve(bytes.size() + 1);
    const auto byteAt = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    qsizetype p = 0;
    while (p < bytes.size()) {
        const unsigned char lead = byteAt(p);
        int length = 1;
        char32_t cp = lead;
        if (lead >= 0x80) {
            // The smallest code point each sequence length may carry, indexed by length. Example:
            // E0 80 80 decodes to 0, which is below 0x800, so it becomes one U+FFFD for one byte.
            static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
            // Continuation bytes, C0, C1 and F5–FF as lead bytes keep length 1 and become U+FFFD.
            length = lead >= 0xC2 && lead <= 0xDF   ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 1;
            // The mask keeps the lead's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
            cp = length == 1 ? 0xFFFD : lead & (0x7F >> length);
            for (int k = 1; k < length; ++k) {
                // On a truncated or broken sequence only the lead is replaced. The next byte is
                // then read again as a lead of its own.
                if (p + k >= bytes.size() || (byteAt(p + k) & 0xC0) != 0x80) {
                    length = 1;
                    break;
                }
                cp = (cp << 6) | (byteAt(p + k) & 0x3F);
            }
            if (length == 1 || cp < kMinimum[length] || cp > 0x10FFFF ||
                (cp >= 0xD800 && cp <= 0xDFFF)) {
                length = 1;
                cp = 0xFFFD;
            }
        }
        const QChar units[2] = {QChar::highSurrogate(cp), QChar::lowSurrogate(cp)};
        // Both halves of a surrogate pair map to the byte where the character starts.
        if (QChar::requiresSurrogates(cp)) {
            line.text.append(units, 2);
            line.byteOf.append(p);
            line.byteOf.append(p);
        } else {
            line.text.append(QChar(static_cast<char16_t>(cp)));
            line.byteOf.append(p);
        }
        p += length;
    }
    // The end entry lets a token ending at the line's end map to the line's byte length.
    line.byteOf.append(bytes.size());
    return line;
}

DecodedLine decodeLatin1(const QByteArray &bytes)
{
    // Latin-1 is one byte per unit, so the offsets are simply 0 to n.
    DecodedLine line{QString::fromLatin1(bytes), {}};
    line.byteOf.reserve(bytes.size() + 1);
    for (qsizetype i = 0; i <= bytes.size(); ++i)
        line.byteOf.append(i);
    return line;
}

QByteArray textRange(const QsciScintilla *editor, long from, long to)
{
    // GETTEXTRANGE writes a terminating NUL, so the buffer gets one extra byte, which is chopped
    // off after the call.
    QByteArray bytes(to - from + 1, '\0');
    editor->SendScintilla(Sci::SCI_GETTEXTRANGE, from, to, bytes.data());
    bytes.chop(1);
    return bytes;
}

constexpr int kStyleCount = 10;

} // namespace

SqlLexer::SqlLexer(QObject *parent) : QsciLexerCustom(parent) {}

const char *SqlLexer::language() const
{
    return "SQL";
}

QString SqlLexer::description(int style) const
{
    switch (static_cast<SqlTokenClass>(style)) {
    case SqlTokenClass::Default:
        return QStringLiteral("Default");
    case SqlTokenClass::Keyword:
        return QStringLiteral("Keyword");
    case SqlTokenClass::Comment:
        return QStringLiteral("Comment");
    case SqlTokenClass::String:
        return QStringLiteral("String");
    case SqlTokenClass::Operator:
        return QStringLiteral("Operator");
    case SqlTokenClass::Number:
        return QStringLiteral("Number");
    case SqlTokenClass::Function:
        return QStringLiteral("Function");
    case SqlTokenClass::DataType:
        return QStringLiteral("Data type");
    }
    return {};
}

namespace
{

// A Base colour with lightness under 128 counts as a dark page.
bool paperIsDark() { return QApplication::palette().color(QPalette::Base).lightness() < 128; }

} // namespace

QColor SqlLexer::defaultColor(int style) const
{
    // Styles outside 0 to kStyleCount−1 get the base lexer's colours.
    if (style < 0 || style >= kStyleCount)
        return QsciLexerCustom::defaultColor(style);
    const SqlTokenStyle look = SqlTokenizer::style(static_cast<SqlTokenClass>(style));
    // A class with no foreground colour is black.
    const QColor colour = look.foreground ? QColor::fromRgb(*look.foreground) : QColor(Qt::black);
    if (!paperIsDark())
        return colour;
    // The classes keep their hues on a dark page; their lightness turns over, and pure colours
    // (lightness 127) are raised well clear of the page.
    const int lightness = std::max(255 - colour.lightness(), 180);
    return QColor::fromHsl(colour.hslHue(), colour.hslSaturation(), lightness);
}

QColor SqlLexer::defaultPaper(int style) const
{
    (void)style;
    return QApplication::palette().color(QPalette::Base);
}

QFont SqlLexer::defaultFont(int style) const
{
    QFont font = sqlEditorFont();
    if (style >= 0 && style < kStyleCount) {
        const SqlTokenStyle look = SqlTokenizer::style(static_cast<SqlTokenClass>(style));
        font.setBold(look.bold);
        font.setItalic(look.italic);
    }
    return font;
}

const char *SqlLexer::wordCharacters() const
{
    return sqlEditorWordCharacters();
}

void SqlLexer::setUseSharpAsComment(bool on)
{
    // An unchanged setting triggers no recolouring.
    if (on == tokenizer_.useSharpAsComment())
        return;
    tokenizer_.setUseSharpAsComment(on);
    // Only live editors still using this lexer are recoloured.
    for (QsciScintilla *editor : attachedEditors())
        editor->recolor();
}

void SqlLexer::setEditor(QsciScintilla *editor)
{
    // Skips the base class's single-editor connection on purpose; see the class comment.
    QsciLexer::setEditor(editor);
    // Drops entries whose editor has been destroyed, since their QPointer is now null.
    editors_.removeAll(nullptr);
    // An editor attached again keeps its single existing connection.
    if (editor == nullptr || editors_.contains(editor))
        return;
    editors_.append(editor);
    connect(editor, &QsciScintillaBase::SCN_STYLENEEDED, this,
            [this, target = QPointer<QsciScintilla>(editor)](int position) {
                if (target)
                    handleStyleNeeded(target, position);
            });
}

void SqlLexer::styleText(int start, int end)
{
    // The base class path styles only the editor it currently has as editor().
    if (editor() != nullptr)
        styleLines(editor(), start, end);
}

QList<QsciScintilla *> SqlLexer::attachedEditors() const
{
    QList<QsciScintilla *> live;
    for (const QPointer<QsciScintilla> &editor : editors_) {
        // Editors that switched to another lexer stay in editors_ but are left out here.
        if (editor && editor->lexer() == this)
            live.append(editor);
    }
    return live;
}

void SqlLexer::handleStyleNeeded(QsciScintilla *editor, int position)
{
    // A detached editor keeps its connection until it dies; its requests are not ours.
    if (editor->lexer() != this)
        return;
    const long endStyled = editor->SendScintilla(Sci::SCI_GETENDSTYLED);
    const long line = editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, endStyled);
    // Starting at a line start lets the scan take the previous line's stored state as its entry
    // state.
    styleLines(editor, editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line), position);
}

void SqlLexer::styleLines(QsciScintilla *editor, long startByte, long endByte)
{
    const auto send = [editor](unsigned int msg, unsigned long w = 0, long l = 0) {
        return editor->SendScintilla(msg, w, l);
    };
    const long docLength = send(Sci::SCI_GETLENGTH);
    // Both bounds are clamped into the document, and the end is never before the start.
    startByte = std::clamp(startByte, 0L, docLength);
    endByte = std::clamp(endByte, startByte, docLength);
    const long firstLine = send(Sci::SCI_LINEFROMPOSITION, startByte);
    const long lastLine = send(Sci::SCI_LINEFROMPOSITION, std::max(startByte, endByte - 1));
    const long lineCount = send(Sci::SCI_GETLINECOUNT);
    // Any code page other than UTF-8 is decoded as Latin-1, one character per byte.
    const bool utf8 = send(Sci::SCI_GETCODEPAGE) == Sci::SC_CP_UTF8;

    // The previous line's line state is its scan end state, stored by the SCI_SETLINESTATE call
    // below.
    auto state = firstLine > 0
                     ? static_cast<SqlScanState>(send(Sci::SCI_GETLINESTATE, firstLine - 1))
                     : SqlScanState::Normal;
    for (long line = firstLine; line <= lastLine; ++line) {
        const long lineStart = send(Sci::SCI_POSITIONFROMLINE, line);
        const long lineEnd = send(Sci::SCI_GETLINEENDPOSITION, line);
        const long nextStart =
            line + 1 < lineCount ? send(Sci::SCI_POSITIONFROMLINE, line + 1) : docLength;
        const QByteArray bytes = textRange(editor, lineStart, lineEnd);
        const DecodedLine decoded = utf8 ? decodeUtf8(bytes) : decodeLatin1(bytes);
        const SqlScanResult scanned = tokenizer_.scan(decoded.text, state);

        send(Sci::SCI_STARTSTYLING, lineStart, 0x1f);
        long styled = 0; // bytes of this line styled so far
        // Styles the bytes from `styled` up to `byte` with `cls`. A byte at or before `styled`
        // styles nothing, so overlapping tokens never restyle earlier bytes.
        const auto styleUpTo = [&](long byte, SqlTokenClass cls) {
            if (byte > styled)
                send(Sci::SCI_SETSTYLING, byte - styled, static_cast<long>(cls));
            styled = std::max(styled, byte);
        };
        for (const SqlToken &token : scanned.tokens) {
            // Gaps between tokens stay Default. Example: in "é x", a token at unit 2 starts at
            // byte 3.
            styleUpTo(decoded.byteOf[token.start], SqlTokenClass::Default);
            styleUpTo(decoded.byteOf[token.start + token.length], token.tokenClass);
        }
        // Text after the last token, up to the line's end, is Default.
        styleUpTo(lineEnd - lineStart, SqlTokenClass::Default);
        // The line break belongs to a comment that runs on past it.
        styleUpTo(nextStart - lineStart, scanned.endState == SqlScanState::InBlockComment
                                             ? SqlTokenClass::Comment
                                             : SqlTokenClass::Default);
        // The end state is stored for the next line to start from.
        send(Sci::SCI_SETLINESTATE, line, static_cast<long>(scanned.endState));
        state = scanned.endState;
    }
}

} // namespace rowcrate

/*
 * Colours SQL text in one left-to-right pass of scan. At each position it tries, in this order, a
 * quoted string, a block comment, a line comment, then at a word's start a number or a listed
 * word, then an operator; otherwise it steps one code unit on. Strings and comments are consumed
 * whole, so nothing inside them gets another class. wordClasses and operatorLength build lookup
 * tables once from the static word and operator lists, so the order of those lists decides ties.
 * An unclosed block comment returns early with InBlockComment, which the caller passes back as the
 * state for the following text.
 */
#include "sqleditor/sql_tokenizer.h"

#include <QHash>

#include <algorithm>

namespace rowcrate
{

namespace
{

constexpr QStringView kDelimiters = u"\t \"'(),-./:;<=>[]{}";

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool isAsciiDigit(QStringView text, qsizetype i)
{
    return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

// Line starts and ends bound words as the delimiters do.
bool isBoundary(QStringView text, qsizetype i)
{
    // Positions outside the text count as boundaries, so a word at the very start or end is still
    // whole; scan relies on this when it probes i - 1 at i = 0.
    if (i < 0 || i >= text.size())
        return true;
    return isLineBreak(text[i]) || SqlTokenizer::isDelimiter(text[i]);
}

qsizetype lineEnd(QStringView text, qsizetype from)
{
    while (from < text.size() && !isLineBreak(text[from]))
        ++from;
    return from;
}

qsizetype wordEnd(QStringView text, qsizetype from)
{
    while (!isBoundary(text, from))
        ++from;
    return from;
}

// A quoted string closes at the next quote of its kind, or else at the end of its line.
qsizetype stringEnd(QStringView text, qsizetype open)
{
    const QChar quote = text[open];
    for (qsizetype i = open + 1; i < text.size() && !isLineBreak(text[i]); ++i) {
        if (text[i] == quote)
            return i + 1;
    }
    // The unclosed case scans from the opening quote itself, which is not a line break, to the
    // line's end, so the string covers the rest of the line and never crosses a break.
    return lineEnd(text, open);
}

// Digits, an optional fraction and an optional exponent, bounded on the right. Hexadecimal
// notation is deliberately not recognised.
qsizetype numberLength(QStringView text, qsizetype start)
{
    qsizetype i = start;
    while (isAsciiDigit(text, i))
        ++i;
    if (i == start)
        return 0;
    // A fraction needs a digit after the dot: in 1.e5 the digits stop after 1, the dot is a
    // delimiter, and the number is 1 unit long.
    if (i < text.size() && text[i] == u'.' && isAsciiDigit(text, i + 1)) {
        ++i;
        while (isAsciiDigit(text, i))
            ++i;
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype e = i + 1;
        if (e < text.size() && (text[e] == u'+' || text[e] == u'-'))
            ++e;
        // An e without digits after it stays outside the number, so 3e leaves i on the e and the
        // right-boundary check then rejects the run; such runs, like 12abc, return 0 and are
        // handled as words.
        if (isAsciiDigit(text, e)) {
            while (isAsciiDigit(text, e))
                ++e;
            i = e;
        }
    }
    return isBoundary(text, i) ? i - start : 0;
}

// The first set a word appears in decides its class, so words listed both as keyword and as
// function colour as keywords.
const QHash<QString, SqlTokenClass> &wordClasses()
{
    // STD, ORD and PI appear in both the keyword and the function list and so map to Keyword.
    static const QHash<QString, SqlTokenClass> classes = [] {
        QHash<QString, SqlTokenClass> map;
        const auto add = [&map](const QStringList &words, SqlTokenClass cls) {
            for (const QString &w : words) {
                if (!map.contains(w))
                    map.insert(w, cls);
            }
        };
        add(SqlTokenizer::keywords(), SqlTokenClass::Keyword);
        add(SqlTokenizer::functions(), SqlTokenClass::Function);
        add(SqlTokenizer::dataTypes(), SqlTokenClass::DataType);
        return map;
    }();
    return classes;
}

// Only ASCII letters are folded: the word sets are ASCII and Unicode folding would let
// look-alike letters (dotless i) pass for keywords.
SqlTokenClass wordClass(QStringView word)
{
    QString upper;
    upper.reserve(word.size());
    for (QChar c : word) {
        // Any code unit at or above 0x80 makes the word Default at once, before the hash is
        // consulted.
        if (c.unicode() >= 0x80)
            return SqlTokenClass::Default;
        // Subtracting 0x20 maps a to A in ASCII; digits, underscores and the # of SYSTEM_ROW# pass
        // unchanged.
        upper.append(c >= u'a' && c <= u'z' ? QChar(c.unicode() - 0x20) : c);
    }
    return wordClasses().value(upper, SqlTokenClass::Default);
}

qsizetype operatorLength(QStringView text, qsizetype at)
{
    static const QStringList longestFirst = [] {
        QStringList ops = SqlTokenizer::operators();
        // Stable sort by length, longest first, so <=> is tried before <= and <, and operators of
        // equal length keep their listed order; at <=> the result is 3, not 2 or 1.
        std::stable_sort(ops.begin(), ops.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return ops;
    }();
    static const QString firstChars = [] {
        QString chars;
        for (const QString &op : SqlTokenizer::operators()) {
            if (!chars.contains(op.front()))
                chars.append(op.front());
        }
        return chars;
    }();
    if (!firstChars.contains(text[at]))
        return 0; // the common case, decided without trying every operator
    const QStringView rest = text.sliced(at);
    for (const QString &op : longestFirst) {
        if (rest.startsWith(op))
            return op.size();
    }
    return 0;
}

} // namespace

bool SqlTokenizer::isDelimiter(QChar c)
{
    return kDelimiters.contains(c);
}

SqlScanResult SqlTokenizer::scan(QStringView text, SqlScanState state) const
{
    SqlScanResult result;
    const qsizetype n = text.size();
    const auto push = [&result](qsizetype start, qsizetype end, SqlTokenClass cls) {
        if (end > start)
            result.tokens.append({start, end - start, cls});
    };
    // Returns false when the comment is still open at the end of the text.
    const auto blockComment = [&](qsizetype start, qsizetype searchFrom, qsizetype &next) {
        const qsizetype close = text.indexOf(u"*/", searchFrom);
        next = close < 0 ? n : close + 2;
        push(start, next, SqlTokenClass::Comment);
        return close >= 0;
    };

    qsizetype i = 0;
    // Text that begins inside a block comment first finishes that comment from position 0; if it
    // does not close here, the whole text is one comment and the state stays open.
    if (state == SqlScanState::InBlockComment && !blockComment(0, 0, i)) {
        result.endState = SqlScanState::InBlockComment;
        return result;
    }
    while (i < n) {
        const QChar c = text[i];
        const QStringView rest = text.sliced(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = stringEnd(text, i);
            push(i, end, SqlTokenClass::String);
            i = end;
            continue;
        }
        // Tested before the operator step, which would otherwise take / and * as two operators,
        // and before --.
        if (rest.startsWith(u"/*")) {
            if (!blockComment(i, i + 2, i)) {
                result.endState = SqlScanState::InBlockComment;
                return result;
            }
            continue;
        }
        if (rest.startsWith(u"--") || (sharpComment_ && c == u'#')) {
            const qsizetype end = lineEnd(text, i);
            push(i, end, SqlTokenClass::Comment);
            i = end;
            continue;
        }
        // Number and word lookup happens only at a word's start: the unit before is a boundary and
        // this one is not. Inside a word the previous unit is never a boundary, so a Default word
        // such as SELECTX is not looked up again from ELECTX; its units go one by one through the
        // operator step.
        if (isBoundary(text, i - 1) && !isBoundary(text, i)) {
            if (const qsizetype len = numberLength(text, i)) {
                push(i, i + len, SqlTokenClass::Number);
                i += len;
                continue;
            }
            const qsizetype end = wordEnd(text, i);
            const SqlTokenClass cls = wordClass(text.sliced(i, end - i));
            if (cls != SqlTokenClass::Default) {
                push(i, end, cls);
                i = end;
                continue;
            }
        }
        // Operators are tried at every position not consumed above, including inside Default
        // words, as with the | in x|y.
        if (const qsizetype len = operatorLength(text, i)) {
            push(i, i + len, SqlTokenClass::Operator);
            i += len;
            continue;
        }
        ++i;
    }
    return result;
}

const QStringList &SqlTokenizer::keywords()
{
    // Every string piece but the last ends in one space, so the split yields one word per entry
    // and no empty entries.
    static const QStringList words =
        QStringLiteral(
            "ADD AFTER ALL ALTER AND ANY AS ASC ASSERT ATOMIC AUTHORIZATION BEFORE BEGIN BETWEEN "
            "BLOCK "
            "BLOCKSIZE BOTH BY CALL CALLED CASCADE CASE CAST CATCH CEIL CHARACTERS CHECK CLR "
            "COALESCE "
            "CODEPAGE COLLATE COLLATION COLUMN COMMIT CONSTRAINT CONTAINS CREATE CROSS "
            "CURRENT_DATE "
            "CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER DATA DAY DECLARE DEFAULT DELETE DELETING "
            "DESC "
            "DESCRIPTION DETERMINISTIC DISTINCT DO DROP EACH ELSE ELSEIF EMPTY ENCRYPT ENCRYPTION "
            "END "
            "ENGINE EQUIVALENT ERROR_MESSAGE ESCAPE EXCEPT EXISTS EXTERNAL FALSE FIRST FOR FOREIGN "
            "FROM "
            "FULL FUNCTION GLOBAL GROUP GROW GROWSIZE HAVING HOUR IDENTITY IF IGNORE IN INDEX "
            "INITIAL "
            "INITIALSIZE INNER INOUT INPUT INSERT INSERTING INTERSECT INTERVAL INTO IS ITERATE "
            "JOIN KANA "
            "KEY LANGUAGE LAST LASTAUTOINC LEADING LEAVE LEFT LIKE LOCAL LOCALE LOCALTIME "
            "LOCALTIMESTAMP MATCH MINUTE MODIFIES MONTH NAME NATURAL NEW NEWGUID NO NONSPACE NOT "
            "NULL "
            "NULLIF NULLS OCTET_LENGTH OCTETS ODD OF OLD ON OR ORD ORDER OUT OUTER PARTIAL "
            "PASSWORDS "
            "PERCENT PI PRIMARY PROCEDURE RAND READS REFERENCES REFERENCING REMOVE REPEAT RESTRICT "
            "RETURN RETURNS RIGHT ROLLBACK ROUTINE ROW ROWSAFFECTED ROWSREAD SECOND SELECT "
            "SERIALIZABLE "
            "SESSION_USER SET SIGNAL SIMPLE SIN SNAPSHOT SOME SORT SQL START STD STORAGE STRING "
            "SUBSTRING SYMBOLS SYSTEM_ROW# TABLE TEMPORARY THEN TO TOP TRAILING TRANSACTION "
            "TRIGGER "
            "TRUE TRY TYPE UNION UNIQUE UNKNOWN UNTIL UPDATE UPDATING USE USER USING VALUES VIEW "
            "WHEN "
            "WHERE WHILE WIDTH WITH WORK YEAR")
            .split(u' ');
    return words;
}

const QStringList &SqlTokenizer::functions()
{
    static const QStringList words =
        QStringLiteral("AVG COUNT LIST MAX MED MIN SUM STD POSITION EXTRACT CHAR_LENGTH "
                       "CHARACTER_LENGTH ABS MOD LN EXP POWER SQRT FLOOR CEILING ATAN ATAN2 ATN2 "
                       "COS ORD ROUND PI BROUND UPPER LOWER TRIM CHR TOSTRING TOSTRINGLEN")
            .split(u' ');
    return words;
}

const QStringList &SqlTokenizer::dataTypes()
{
    static const QStringList words =
        QStringLiteral(
            "CHAR CHARACTER NULLSTRING SHORTSTRING NSINGLECHAR SINGLECHAR VARCHAR VARYING "
            "LARGE OBJECT CLOB TEXT NATIONAL NCHAR NCLOB NVARCHAR BINARY BLOB IMAGE "
            "NUMERIC DECIMAL DEC BYTE TINYINT SHORTINT SMALLINT INTEGER INT AUTOINC "
            "BIGINT LARGEINT DWORD WORD FLOAT REAL DOUBLE PRECISION EXTENDED MONEY "
            "BOOLEAN BOOL DATE TIME TIMESTAMP DATETIME GUID BYTEARRAY RECREV")
            .split(u' ');
    return words;
}

const QStringList &SqlTokenizer::operators()
{
    static const QStringList ops =
        QStringLiteral("+ - * / % | & ~ << >> = <=> != <> < > <= >= ! || &&").split(u' ');
    return ops;
}

SqlTokenStyle SqlTokenizer::style(SqlTokenClass tokenClass)
{
    // Keyword and DataType share one colour; only Comment sets the italic flag, and Number carries
    // an explicit black foreground rather than none.
    switch (tokenClass) {
    case SqlTokenClass::Keyword:
    case SqlTokenClass::DataType:
        return {qRgb(0x00, 0x00, 0xFF), std::nullopt, false, false};
    case SqlTokenClass::Function:
        return {qRgb(0xFF, 0x00, 0xFF), std::nullopt, false, false};
    case SqlTokenClass::Operator:
        return {qRgb(0x80, 0x80, 0x80), std::nullopt, false, false};
    case SqlTokenClass::String:
        return {qRgb(0xFF, 0x00, 0x00), std::nullopt, false, false};
    case SqlTokenClass::Comment:
        return {qRgb(0x00, 0x80, 0x00), std::nullopt, false, true};
    case SqlTokenClass::Number:
        return {qRgb(0x00, 0x00, 0x00), std::nullopt, false, false};
    case SqlTokenClass::Default:
        break;
    }
    // Default falls through to an empty style, which leaves both colours unset.
    return {};
}

} // namespace rowcrate

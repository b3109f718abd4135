/*
 * Tests the SQL tokenizer by turning each scan result into a mask with one letter per character
 * ('K' keyword, 'F' function, 'T' data type, 'O' operator, 'S' string, 'C' comment, 'N' number,
 * '.' none), then comparing it with an expected mask written under the text. classMask also checks
 * that tokens are non-empty, in order, non-overlapping and inside the text. The cases cover
 * whole-word matching of words, the delimiter set, operators, numbers, strings, line comments, the
 * switchable '#' comment, block comments whose state is passed into one scan and read back from
 * endState, and the contents of the word lists.
 */
#include "sqleditor/sql_tokenizer.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace rowcrate;

namespace
{

// Default and any class the switch does not list fall through to '.', the same letter as text no
// token covers, so a Default token cannot be told apart from a gap.
char classLetter(SqlTokenClass cls)
{
    switch (cls) {
    case SqlTokenClass::Keyword:
        return 'K';
    case SqlTokenClass::Function:
        return 'F';
    case SqlTokenClass::DataType:
        return 'T';
    case SqlTokenClass::Operator:
        return 'O';
    case SqlTokenClass::String:
        return 'S';
    case SqlTokenClass::Comment:
        return 'C';
    case SqlTokenClass::Number:
        return 'N';
    case SqlTokenClass::Default:
        break;
    }
    return '.';
}

// One letter per UTF-16 unit of the text, so a case reads as text over its colouring.
std::string classMask(const SqlScanResult &result, qsizetype length)
{
    // Characters that no token covers keep the '.' filled in here.
    std::string mask(static_cast<size_t>(length), '.');
    qsizetype previousEnd = 0;
    for (const SqlToken &t : result.tokens) {
        // Adjacent tokens (start equal to the previous end) pass; a token starting before the
        // previous one ended fails as overlap or disorder.
        EXPECT_GE(t.start, previousEnd) << "tokens overlap or are out of order";
        EXPECT_GT(t.length, 0);
        EXPECT_LE(t.start + t.length, length);
        previousEnd = t.start + t.length;
        // The `i < length` bound keeps the write inside the mask even after the EXPECT_LE above
        // has failed, because EXPECT_* lets the loop go on.
        for (qsizetype i = t.start; i < t.start + t.length && i < length; ++i)
            mask[static_cast<size_t>(i)] = classLetter(t.tokenClass);
    }
    return mask;
}

// `sharp` is passed to the constructor to turn '#' comments on; `state` is the state the scan
// starts in, Normal unless a block comment is already open.
std::string mask(const QString &text, bool sharp = false, SqlScanState state = SqlScanState::Normal)
{
    return classMask(SqlTokenizer(sharp).scan(text, state), text.size());
}

// The text is UTF-8 and decoded before scanning, so the mask has one letter per UTF-16 unit:
// "éselect select" is 14 units, and its mask is 8 dots then 6 K.
struct MaskCase {
    const char *text;
    const char *expected;
};

void expectMasks(const std::vector<MaskCase> &cases, bool sharp = false)
{
    for (const MaskCase &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(mask(text, sharp), c.expected) << "text: " << c.text;
    }
}

} // namespace

// '.' is a delimiter but '*' is not, so "t.select" colours SELECT while "SELECT*FROM t" colours
// only the '*' as an operator; '#' is part of the keyword SYSTEM_ROW# when '#' comments are off.
TEST(SqlTokenizer, ClassifiesWordsOnlyAsWholeWordsInAnyCase)
{
    expectMasks({
        {"select count(*) from t order by 1", "KKKKKK.FFFFF.O..KKKK...KKKKK.KK.N"},
        {"SeLeCt", "KKKKKK"},
        {"selectx", "......."},
        {"xselect", "......."},
        {"a_from", "......"},
        {"SELECT*FROM t", "......O......"},
        {"+from", "O...."},
        {"t.select", "..KKKKKK"},
        {"cast(x as varchar(10))", "KKKK...KK.TTTTTTT.NN.."},
        {"char char_length character characters", "TTTT.FFFFFFFFFFF.TTTTTTTTT.KKKKKKKKKK"},
        {"SYSTEM_ROW# system_row", "KKKKKKKKKKK..........."},
        // Words in both the keyword and the function set colour as keywords.
        {"std pi ord", "KKK.KK.KKK"},
        {"éselect select", "........KKKKKK"},
        // Dotless i upper-cases to I, but must not make a keyword.
        {"ın", ".."},
    });
}

// Walks ASCII 1 to 127 and checks that isDelimiter is true for exactly the listed characters, then
// that FROM wrapped in a character is coloured only when that character is a delimiter; the count
// check pins the list at 19.
TEST(SqlTokenizer, AllNineteenDelimitersAndNothingElseBoundWords)
{
    const QString delimiters = QStringLiteral("\t \"'(),-./:;<=>[]{}");
    int count = 0;
    for (char16_t u = 1; u < 0x80; ++u) {
        const QChar c(u);
        const bool listed = delimiters.contains(c);
        EXPECT_EQ(SqlTokenizer::isDelimiter(c), listed) << "char " << int(u);
        count += listed;
        // Line breaks are not delimiters but split the text into lines, and quotes, '-' and '/'
        // can start strings or comments, so wrapping FROM in them tests something else.
        if (c == u'\n' || c == u'\r' || c == u'"' || c == u'\'' || c == u'-' || c == u'/')
            continue; // these open or end regions rather than just bounding words
        const QString text = QString(c) + QStringLiteral("FROM") + QString(c);
        const SqlScanResult r = SqlTokenizer().scan(text);
        const bool coloured = std::any_of(r.tokens.begin(), r.tokens.end(), [](const SqlToken &t) {
            return t.start == 1 && t.length == 4 && t.tokenClass == SqlTokenClass::Keyword;
        });
        EXPECT_EQ(coloured, listed) << "char " << int(u);
    }
    EXPECT_EQ(count, 19);
    // Line breaks bound words like the line's own ends do.
    EXPECT_EQ(mask(QStringLiteral("a\nfrom\r\nb")), "..KKKK...");
}

// At each position the longest operator wins, so "a<=>b" gives one 3-unit token rather than "<="
// followed by ">".
TEST(SqlTokenizer, OperatorsMatchAnywhereAsLongestSequence)
{
    expectMasks({
        {"x+y", ".O."},
        {"a<=>b", ".OOO."},
        {"a<>b a!=b a||b a&&b", ".OO...OO...OO...OO."},
        {"~x !y a%b a|b a&b", "O..O...O...O...O."},
        {"a<<2 b>>c", ".OON..OO."},
    });
    // Checks exact token bounds as well: "<=>" starts at 1 with length 3, "<<" starts at 5 with
    // length 2, and the letters produce no tokens.
    const SqlScanResult r = SqlTokenizer().scan(u"a<=>b<<c");
    ASSERT_EQ(r.tokens.size(), 2);
    EXPECT_EQ(r.tokens[0], (SqlToken{1, 3, SqlTokenClass::Operator}));
    EXPECT_EQ(r.tokens[1], (SqlToken{5, 2, SqlTokenClass::Operator}));
}

// A number must be bounded by delimiters: "-1" is an operator then a number, but in "1+2" the '+'
// is not a delimiter, so only the operator is coloured. A trailing '.' or a bare 'e' is not part
// of a number, so "1." colours only the 1 and "1e" colours nothing.
TEST(SqlTokenizer, NumbersAreDelimitedDigitRunsWithFractionAndExponent)
{
    expectMasks({
        {"1 42 1.5 1e10 2.5E-3 7e+2", "N.NN.NNN.NNNN.NNNNNN.NNNN"},
        {"(42)", ".NN."},
        {"a=1,2", ".ON.N"},
        {"-1", "ON"},
        {"1.", "N."},
        {"1.5.3", "NNN.N"},
        {"t1 1x 12abc", "..........."},
        {"1+2", ".O."},
        {"0x1F", "...."},
        {"1e", ".."},
    });
}

TEST(SqlTokenizer, StringsEndAtTheirQuoteOrTheLineEnd)
{
    expectMasks({
        {"SELECT 'a -- b' -- c", "KKKKKK.SSSSSSSS.CCCC"},
        {"'it''s' \"from\"", "SSSSSSS.SSSSSS"},
        {"'/* not a comment' from", "SSSSSSSSSSSSSSSSSS.KKKK"},
        {"\"a'b\" 'c\"d'", "SSSSS.SSSSS"},
        {"'open\nfrom", "SSSSS.KKKK"},
        {"x = 'open\r\nfrom 'x", "..O.SSSSS..KKKK.SS"},
    });
    // An open string is not carried to the next scan: endState stays Normal, unlike an open block
    // comment.
    EXPECT_EQ(SqlTokenizer().scan(u"'open").endState, SqlScanState::Normal);
}

TEST(SqlTokenizer, LineCommentsRunToTheLineEnd)
{
    expectMasks({
        {"a -- select 'x' /*\nfrom", "..CCCCCCCCCCCCCCCC.KKKK"},
        {"a--b", ".CCC"},
        {"1--2", "NCCC"},
    });
    EXPECT_EQ(SqlTokenizer().scan(u"-- /* still a line comment").endState, SqlScanState::Normal);
}

// With '#' comments off, '#' is plain text. With them on, '#' starts a comment even mid-word
// ("a#b"), except inside a string or as the end of the keyword SYSTEM_ROW#.
TEST(SqlTokenizer, HashCommentSlotFollowsTheSwitch)
{
    expectMasks({{"a#b", "..."}, {"# from", "..KKKK"}});
    expectMasks({{"a#b", ".CC"},
                 {"# from\nfrom", "CCCCCC.KKKK"},
                 {"'#' x", "SSS.."},
                 {"SYSTEM_ROW#", "KKKKKKKKKKK"}},
                true);
    // Flipping the switch on one tokenizer object changes its later scans, both on and off.
    SqlTokenizer tokenizer;
    tokenizer.setUseSharpAsComment(true);
    EXPECT_TRUE(tokenizer.useSharpAsComment());
    EXPECT_EQ(classMask(tokenizer.scan(u"a#b"), 3), ".CC");
    tokenizer.setUseSharpAsComment(false);
    EXPECT_EQ(classMask(tokenizer.scan(u"a#b"), 3), "...");
}

// Each case gives the state a scan starts in and the state it must end in, as a highlighter
// carries state from line to line.
TEST(SqlTokenizer, BlockCommentsSpanLinesAndCarryTheirState)
{
    struct Case {
        const char *text;
        SqlScanState in;
        const char *expected;
        SqlScanState out;
    };
    // Short names keep each row of the table on one line: N for Normal, B for InBlockComment.
    const SqlScanState N = SqlScanState::Normal;
    const SqlScanState B = SqlScanState::InBlockComment;
    const std::vector<Case> cases = {
        {"a /* b */ from", N, "..CCCCCCC.KKKK", N},
        {"select /* a\nb */ from", N, "KKKKKK.CCCCCCCCC.KKKK", N},
        {"a /* open 'x", N, "..CCCCCCCCCC", B},
        {"/*/", N, "CCC", B},
        {"/**/x", N, "CCCC.", N},
        {"still */ from", B, "CCCCCCCC.KKKK", N},
        {"from -- x", B, "CCCCCCCCC", B},
        {"", B, "", B},
        {"*/", B, "CC", N},
        {"a */ b /* c", B, "CCCC...CCCC", B},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const SqlScanResult r = SqlTokenizer().scan(text, c.in);
        EXPECT_EQ(classMask(r, text.size()), c.expected) << "text: " << c.text;
        EXPECT_EQ(r.endState, c.out) << "text: " << c.text;
    }
}

// Pins the sizes of the four word lists and checks that every entry is non-empty, upper case and
// unique within its list.
TEST(SqlTokenizer, WordSetsHoldTheListedEntries)
{
    EXPECT_EQ(SqlTokenizer::keywords().size(), 206);
    EXPECT_EQ(SqlTokenizer::functions().size(), 34);
    EXPECT_EQ(SqlTokenizer::dataTypes().size(), 48);
    EXPECT_EQ(SqlTokenizer::operators().size(), 21);
    for (const QStringList *set : {&SqlTokenizer::keywords(), &SqlTokenizer::functions(),
                                   &SqlTokenizer::dataTypes(), &SqlTokenizer::operators()}) {
        const QSet<QString> unique(set->begin(), set->end());
        // The list's first entry is printed to show which list holds the duplicate.
        EXPECT_EQ(unique.size(), set->size()) << "duplicate in " << set->first().toStdString();
        for (const QString &w : *set) {
            EXPECT_EQ(w, w.toUpper());
            EXPECT_FALSE(w.isEmpty());
        }
    }
    const QSet<QString> keywords(SqlTokenizer::keywords().begin(), SqlTokenizer::keywords().end());
    const QSet<QString> functions(SqlTokenizer::functions().begin(),
                                  SqlTokenizer::functions().end());
    const QSet<QString> types(SqlTokenizer::dataTypes().begin(), SqlTokenizer::dataTypes().end());
    // Only STD, PI and ORD are in both the keyword and function lists, which is why the first test
    // masks them as keywords; data types share no word with either list.
    EXPECT_EQ(keywords & functions, (QSet<QString>{"STD", "PI", "ORD"}));
    EXPECT_TRUE((keywords & types).isEmpty());
    EXPECT_TRUE((functions & types).isEmpty());
}

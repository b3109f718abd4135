/*
 * Tests text search: SearchEngine::find looks for a pattern in a TextBuffer from its caret,
 * selects the match and moves the caret, while TextSearch matches within one line through indexIn
 * and lastIndexIn. Options are given as {caseSensitive, wholeWords, backwards, entireDocument},
 * the order optionsOf uses. A 16-case matrix checks every combination of options against a fixed
 * three-line text and caret. Further tests cover repeated searches without wrap-around, patterns
 * that cannot match, the set of characters that bound whole words, and case folding by
 * upper-casing each character.
 */
#include "sqleditor/search_engine.h"
#include "sqleditor/text_search.h"
#include "support/text_buffer.h"

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Around the caret (line 1, column 24) and at both ends of the text the four kinds of "name"
// come in an order that makes each option change which one is found first:
// inside a word in other case, inside a word, a whole word in other case, a whole word.
const QString kText = QStringLiteral("reNAME rename NAME name\n"
                                     "name NAME rename reNAME reNAME rename NAME name\n"
                                     "name NAME rename reNAME");
constexpr TextPosition kCaret{1, 24};

// `expected` is where the found "name" must start; every match is 4 units long.
struct MatrixCase {
    bool caseSensitive;
    bool wholeWords;
    bool backwards;
    bool entireDocument;
    TextPosition expected;
};

const MatrixCase kMatrix[] = {
    // forwards from the caret
    {false, false, false, false, {1, 26}},
    {false, true, false, false, {1, 38}},
    {true, false, false, false, {1, 33}},
    {true, true, false, false, {1, 43}},
    // backwards from the caret
    {false, false, true, false, {1, 19}},
    {false, true, true, false, {1, 5}},
    {true, false, true, false, {1, 12}},
    {true, true, true, false, {1, 0}},
    // forwards from the start of the text
    {false, false, false, true, {0, 2}},
    {false, true, false, true, {0, 14}},
    {true, false, false, true, {0, 9}},
    {true, true, false, true, {0, 19}},
    // backwards from the end of the text
    {false, false, true, true, {2, 19}},
    {false, true, true, true, {2, 5}},
    {true, false, true, true, {2, 12}},
    {true, true, true, true, {2, 0}},
};

// Brace order must follow SearchOptions' member order, as the matrix relies on.
SearchOptions optionsOf(const MatrixCase &c)
{
    return {c.caseSensitive, c.wholeWords, c.backwards, c.entireDocument};
}

// Builds a label such as "case whole backwards entire" for failure messages.
std::string describe(const MatrixCase &c)
{
    return std::string(c.caseSensitive ? "case" : "nocase") + (c.wholeWords ? " whole" : "") +
           (c.backwards ? " backwards" : " forwards") + (c.entireDocument ? " entire" : "");
}

// A fresh buffer per case keeps one search's caret from moving the next. A forward match leaves
// the caret at its end, for example (1, 30) after (1, 26); a backward match leaves it at its
// start.
TEST(TextSearchTest, OptionMatrixFindsTheExpectedOccurrenceAndLeavesTheCaretByDirection)
{
    for (const MatrixCase &c : kMatrix) {
        TextBuffer text(kText);
        text.setCaret(kCaret);
        const std::optional<TextRange> found =
            SearchEngine::find(text, QStringLiteral("name"), optionsOf(c));
        ASSERT_TRUE(found.has_value()) << describe(c);
        EXPECT_EQ(found->start, c.expected) << describe(c);
        EXPECT_EQ(found->length, 4) << describe(c);
        // Upper-casing is needed because a case-insensitive match may select "NAME" or "name".
        EXPECT_EQ(text.selectedText().toUpper(), QStringLiteral("NAME")) << describe(c);
        const TextPosition end{c.expected.line, c.expected.column + 4};
        EXPECT_EQ(text.caret(), c.backwards ? c.expected : end) << describe(c);
    }
}

// Without entireDocument each search starts where the last one left the caret, so the matches step
// through the text. With it, every search restarts at the edge of the text and finds the same
// match again.
TEST(TextSearchTest, RepeatedSearchesStepOnUnlessEveryOneStartsAtTheEdge)
{
    struct Case {
        SearchOptions options;
        std::vector<TextPosition> expected;
    };
    const Case cases[] = {
        {{true, true, false, false}, {{0, 19}, {1, 0}, {1, 43}, {2, 0}}},
        {{true, true, true, false}, {{1, 0}, {0, 19}}},
        {{true, true, false, true}, {{0, 19}, {0, 19}, {0, 19}}},
        {{true, true, true, true}, {{2, 0}, {2, 0}}},
    };
    for (const Case &c : cases) {
        TextBuffer text(kText);
        // Backward cases start at (1, 1), inside the "name" at (1, 0), so their first match starts
        // before the caret while reaching past it.
        text.setCaret({0, 3});
        if (c.options.backwards)
            text.setCaret({1, 1});
        for (const TextPosition &expected : c.expected) {
            const auto found = SearchEngine::find(text, QStringLiteral("name"), c.options);
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->start, expected);
        }
        // Only cases that start at the caret are checked for running out; the others would restart
        // at the edge and find the match again.
        if (!c.options.entireDocument) {
            const TextPosition before = text.caret();
            EXPECT_FALSE(SearchEngine::find(text, QStringLiteral("name"), c.options))
                << "no wrap-around";
            EXPECT_EQ(text.caret(), before) << "a failed search keeps the selection";
        }
    }
}

// The engine searches one line at a time, so a pattern containing a line break never matches, with
// "\n" or "\r\n"; an empty pattern also finds nothing.
TEST(TextSearchTest, PatternsThatCannotMatch)
{
    TextBuffer text(QStringLiteral("ab\ncd ab"));
    const SearchOptions forwards;
    EXPECT_FALSE(SearchEngine::find(text, QString(), forwards)) << "empty pattern";
    EXPECT_FALSE(SearchEngine::find(text, QStringLiteral("b\nc"), forwards)) << "across lines";
    EXPECT_FALSE(SearchEngine::find(text, QStringLiteral("b\r\nc"), forwards));

    SearchOptions backwards;
    backwards.backwards = true;
    text.setCaret({0, 0});
    EXPECT_FALSE(SearchEngine::find(text, QStringLiteral("ab"), backwards))
        << "nothing starts before the start of the text";
    text.setCaret({0, 1});
    EXPECT_EQ(SearchEngine::find(text, QStringLiteral("ab"), backwards)->start,
              (TextPosition{0, 0}))
        << "a match that starts before the caret counts even when it reaches past it";
    text.setCaret({1, 5});
    EXPECT_FALSE(SearchEngine::find(text, QStringLiteral("ab"), forwards));
}

// For whole words only the characters listed here, the line breaks and the line's ends count as
// bounds; the next loop shows that underscore, brackets, quotes, digits, letters, '#', '@', '!'
// and accented letters join a word.
TEST(TextSearchTest, WholeWordsAreBoundedByLineEdgesAndTheSeparatorSetOnly)
{
    const QString separators = QStringLiteral("\t $%&,./:;<=>");
    for (QChar separator : separators) {
        const TextSearch search(QStringLiteral("ab"), {true, true, false, false});
        const QString line = QString(separator) + QStringLiteral("ab") + separator;
        EXPECT_EQ(search.indexIn(line, 0), 1) << "separator " << int(separator.unicode());
        EXPECT_TRUE(TextSearch::isWordSeparator(separator));
    }
    EXPECT_TRUE(TextSearch::isWordSeparator(u'\n'));
    EXPECT_TRUE(TextSearch::isWordSeparator(u'\r'));
    for (QChar neighbour : QStringLiteral("_(-)'\"1x#@!é[")) {
        const TextSearch search(QStringLiteral("ab"), {true, true, false, false});
        EXPECT_EQ(search.indexIn(QString(neighbour) + QStringLiteral("ab"), 0), -1)
            << "word character " << int(neighbour.unicode());
        EXPECT_EQ(search.indexIn(QStringLiteral("ab") + neighbour, 0), -1);
        EXPECT_FALSE(TextSearch::isWordSeparator(neighbour));
    }
    const TextSearch whole(QStringLiteral("ab"), {true, true, false, false});
    EXPECT_EQ(whole.indexIn(QStringLiteral("ab"), 0), 0) << "the line's ends bound a word";
    // "xab" at 1 is rejected as part of a word, and the search goes on to the whole "ab" at 4.
    EXPECT_EQ(whole.indexIn(QStringLiteral("xab ab"), 0), 4) << "a later whole word is found";
    // Searching back from 5, the "ab" at 3 is rejected because 'x' follows it, so the one at 0 is
    // found.
    EXPECT_EQ(whole.lastIndexIn(QStringLiteral("ab abx"), 5), 0);
}

// Default options are case-insensitive. Upper-casing each character keeps the text's length, so
// 'ß' stays 'ß' and "straße" matches "STRAßE" but not "STRASSE"; accented letters match their
// upper case.
TEST(TextSearchTest, CaseIsIgnoredByUpperCasingEachCharacter)
{
    const TextSearch search(QStringLiteral("straße"), {});
    EXPECT_EQ(search.indexIn(QStringLiteral("x STRAßE"), 0), 2);
    EXPECT_EQ(search.indexIn(QStringLiteral("x Straße"), 0), 2);
    EXPECT_EQ(search.indexIn(QStringLiteral("x STRASSE"), 0), -1)
        << "no folding that changes the length";
    const TextSearch accents(QStringLiteral("émile"), {});
    EXPECT_EQ(accents.indexIn(QStringLiteral("ÉMILE"), 0), 0);
    const TextSearch exact(QStringLiteral("émile"), {true, false, false, false});
    EXPECT_EQ(exact.indexIn(QStringLiteral("ÉMILE"), 0), -1);
}

} // namespace

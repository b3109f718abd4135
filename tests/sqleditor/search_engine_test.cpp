/*
 * Tests SearchEngine against TextBuffer, a test text whose text, caret, anchor, selection, visible
 * line count and recorded view moves the tests set and read. replaceAll must end and count each
 * replacement even when the replacement holds the pattern. find and occurs tell "no further match"
 * apart from "no match anywhere". revealLine and findAndReveal place a match about half a view
 * from the top and then select it again.
 */
#include "sqleditor/search_engine.h"
#include "support/text_buffer.h"

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// All flags are false: case-insensitive, any substring, forwards from the caret.
constexpr SearchOptions kForwards{};
constexpr SearchOptions kBackwards{false, false, true, false};
constexpr SearchOptions kEntire{false, false, false, true};
constexpr SearchOptions kEntireBackwards{false, false, true, true};
// Case sensitive, whole words only, whole document, forwards.
constexpr SearchOptions kEntireCaseWhole{true, true, false, true};

struct ReplaceCase {
    const char *name;
    QString text;
    TextPosition caret;
    QString pattern;
    QString replacement;
    SearchOptions options;
    int expectedCount;
    QString expectedText;
};

// Each case would run forever if a search could find the text it had just inserted.
const ReplaceCase kReplaceCases[] = {
    {"replacement holds the pattern", "a a a", {0, 0}, "a", "aa", kForwards, 3, "aa aa aa"},
    {"... searching the entire document", "a a a", {0, 3}, "a", "aa", kEntire, 3, "aa aa aa"},
    {"... backwards", "a a a", {0, 5}, "a", "aa", kBackwards, 3, "aa aa aa"},
    {"... backwards over the entire document",
     "a a a",
     {0, 0},
     "a",
     "ba",
     kEntireBackwards,
     3,
     "ba ba ba"},
    {"replacement equal to the pattern", "x x", {0, 0}, "x", "x", kEntire, 2, "x x"},
    {"replacement in other case", "Name name", {0, 0}, "name", "NAME", kEntire, 2, "NAME NAME"},
    {"replacement holding the pattern as a whole word",
     "id, id",
     {0, 0},
     "id",
     "id id",
     kEntireCaseWhole,
     2,
     "id id, id id"},
    {"replacement adding lines", "x\nx", {0, 0}, "x", "x\nx", kEntire, 2, "x\nx\nx\nx"},
    {"overlapping matches", "aaaa", {0, 0}, "aa", "b", kEntire, 2, "bb"},
    {"deleting", "a,b,a", {0, 0}, "a", "", kEntire, 2, ",b,"},
    {"no match", "abc", {0, 0}, "x", "y", kEntire, 0, "abc"},
    {"empty pattern", "abc", {0, 0}, "", "y", kEntire, 0, "abc"},
    {"from the caret on only", "a a a", {0, 1}, "a", "b", kForwards, 2, "a b b"},
    {"backwards from the caret only", "a a a", {0, 3}, "a", "b", kBackwards, 2, "b b a"},
    {"backwards over lines", "a\na a\na", {1, 2}, "a", "bb", kBackwards, 2, "bb\nbb a\na"},
};

TEST(SearchEngineTest, ReplaceAllEndsAndCountsEachReplacement)
{
    for (const ReplaceCase &c : kReplaceCases) {
        TextBuffer text(c.text);
        text.setCaret(c.caret);
        // Starts at -1, a value no case expects, so a throwing call cannot pass the count check.
        int count = -1;
        ASSERT_NO_THROW(count = SearchEngine::replaceAll(text, c.pattern, c.replacement, c.options))
            << c.name;
        EXPECT_EQ(count, c.expectedCount) << c.name;
        EXPECT_EQ(text.text(), c.expectedText) << c.name;
    }
}

TEST(SearchEngineTest, TellsNoFurtherMatchFromNoMatchAtAll)
{
    TextBuffer text(QStringLiteral("select Name\nfrom t"));
    text.setCaret({1, 6});
    EXPECT_FALSE(SearchEngine::find(text, QStringLiteral("name"), kForwards));
    EXPECT_TRUE(SearchEngine::occurs(text, QStringLiteral("name"), kForwards))
        << "past the caret only: the end was reached";
    EXPECT_FALSE(SearchEngine::occurs(text, QStringLiteral("name"), {true, false, false, false}))
        << "case sensitive: nowhere";
    EXPECT_FALSE(SearchEngine::occurs(text, QStringLiteral("nam"), {false, true, false, false}))
        << "whole words: nowhere";
    // An empty pattern never occurs.
    EXPECT_FALSE(SearchEngine::occurs(text, QString(), kForwards));
    text.setCaret({0, 0});
    EXPECT_FALSE(SearchEngine::find(text, QStringLiteral("from"), kBackwards));
    EXPECT_TRUE(SearchEngine::occurs(text, QStringLiteral("from"), kBackwards))
        << "backwards from the start: the start was reached";
}

TEST(SearchEngineTest, RevealPutsTheMatchNearTheMiddleAndSelectsItAgain)
{
    struct Case {
        int matchLine;
        int visibleLines;
        int lineCount;
        int expected;
    };
    // The expected line is the match line plus half the visible lines, rounded down and clipped to
    // the last line. For example, 10 + 21 / 2 = 20, 90 + 10 = 100 clipped to 99, and 3 + 0 / 2 =
    // 3.
    const Case cases[] = {
        {10, 20, 100, 20},               // half a view below the match
        {10, 21, 100, 20},               // an odd count rounds the half down
        {90, 20, 100, 99},               // clipped to the last line
        {0, 1, 5, 0},      {3, 0, 5, 3}, // a view without a whole line
    };
    for (const Case &c : cases)
        EXPECT_EQ(SearchEngine::revealLine(c.matchLine, c.visibleLines, c.lineCount), c.expected)
            << c.matchLine << " " << c.visibleLines << " " << c.lineCount;

    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("line %1").arg(i);
    TextBuffer text(lines.join(QLatin1Char('\n')));
    text.visibleLines = 10;
    const auto found = SearchEngine::findAndReveal(text, QStringLiteral("line 12"), kForwards);
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(text.viewMoves.size(), 2);
    EXPECT_EQ(text.viewMoves[0], (TextPosition{17, 0})) << "first half a view further down";
    EXPECT_EQ(text.viewMoves[1], (TextPosition{12, 7})) << "then back to the match";
    EXPECT_EQ(text.selectedText(), QStringLiteral("line 12"));
    EXPECT_EQ(text.anchor(), (TextPosition{12, 0}));

    text.viewMoves.clear();
    EXPECT_FALSE(SearchEngine::findAndReveal(text, QStringLiteral("nothing"), kForwards));
    EXPECT_TRUE(text.viewMoves.isEmpty()) << "nothing found, nothing scrolled";
}

} // namespace

/*
 * Tests CurrentStatement, which takes the run of non-blank lines around the caret as the statement
 * to execute and joins its lines with CRLF, leaving each line unchanged. A non-empty selection is
 * returned unchanged instead. fromLines works on a line list and a caret line. fromText finds the
 * caret's line from a character offset, and splitLines splits on CRLF, LF or a lone CR.
 */
#include "query/current_statement.h"

#include <gtest/gtest.h>

namespace rowcrate
{
namespace
{

// One parameterised case: the editor lines, the caret's line, the selected text and the statement
// expected back. name becomes the test's suffix.
struct LinesCase {
    const char *name;
    QStringList lines;
    qsizetype caretLine;
    QString selected;
    QString expected;
};

const QStringList kTwoBlocks = {"select a", "from t", "", "select 2"};
const QStringList kBlankTop = {"", "  \t", "select 1", "from x", "", "select 2"};

class CurrentStatementLines : public ::testing::TestWithParam<LinesCase>
{
};

TEST_P(CurrentStatementLines, PicksTheBlock)
{
    const LinesCase &c = GetParam();
    EXPECT_EQ(CurrentStatement::fromLines(c.lines, c.caretLine, c.selected), c.expected);
}

// The cases show the fallbacks. A caret on a blank line between blocks takes the block above. A
// caret past the end takes the last block. A caret in blank lines at the top takes the first block
// below. Lines with only whitespace or control characters count as blank, and with no non-blank
// line the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentStatementLines,
    ::testing::Values(
        LinesCase{"CaretOnSecondLineOfBlock", kTwoBlocks, 1, {}, "select a\r\nfrom t"},
        LinesCase{"CaretOnFirstLineOfBlock", kTwoBlocks, 0, {}, "select a\r\nfrom t"},
        LinesCase{"CaretOnBlankLineBetween", kTwoBlocks, 2, {}, "select a\r\nfrom t"},
        LinesCase{"CaretOnLastBlock", kTwoBlocks, 3, {}, "select 2"},
        LinesCase{"CaretBeyondLastLine", kTwoBlocks, 9, {}, "select 2"},
        LinesCase{"CaretInBlankLinesAtTop", kBlankTop, 0, {}, "select 1\r\nfrom x"},
        LinesCase{"CaretOnSecondBlankAtTop", kBlankTop, 1, {}, "select 1\r\nfrom x"},
        LinesCase{"CaretInTrailingBlankLines", {"select 1", "", " "}, 2, {}, "select 1"},
        LinesCase{"MiddleOfThreeLines", {"", "a", "b", "c", ""}, 2, {}, "a\r\nb\r\nc"},
        LinesCase{"ControlCharactersAreBlank",
                  {"select 1", QString::fromUtf16(u"\t\x01 "), "select 2"},
                  1,
                  {},
                  "select 1"},
        LinesCase{
            "LinesKeptUnchanged", {"  select *  ", "\tfrom t"}, 0, {}, "  select *  \r\n\tfrom t"},
        LinesCase{"SelectionAcrossBlankLines", kTwoBlocks, 0, "from t\n\nselect",
                  "from t\n\nselect"},
        LinesCase{"SelectionOfBlanksIsKept", kTwoBlocks, 0, "  ", "  "},
        LinesCase{"OnlyBlankLines", {"", "  ", "\t"}, 1, {}, ""},
        LinesCase{"OneBlankLine", {""}, 0, {}, ""}, LinesCase{"NoLines", {}, 0, {}, ""}),
    [](const ::testing::TestParamInfo<LinesCase> &info) { return std::string(info.param.name); });

// The caret is a character offset into the text. In the CRLF text, "select a" plus CRLF ends at
// 10, "from t" plus CRLF ends at 18, so 18 is the blank line and 20 is the start of "select 2".
TEST(CurrentStatementText, CaretOffsetFindsItsLineWhateverTheLineEnds)
{
    struct Case {
        QString text;
        qsizetype caret;
        QString expected;
    };
    const Case cases[] = {
        {"select a\r\nfrom t\r\n\r\nselect 2", 0, "select a\r\nfrom t"},
        {"select a\r\nfrom t\r\n\r\nselect 2", 10, "select a\r\nfrom t"},
        {"select a\r\nfrom t\r\n\r\nselect 2", 18, "select a\r\nfrom t"}, // blank line
        {"select a\r\nfrom t\r\n\r\nselect 2", 20, "select 2"},
        {"select a\nfrom t\n\nselect 2", 17, "select 2"},
        {"select a\rfrom t\r\rselect 2", 17, "select 2"},
        {"\n\nselect 1\n", 0, "select 1"},
        {"select 1\n", 9, "select 1"}, // on the empty last line
        {"select 1", 99, "select 1"},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CurrentStatement::fromText(c.text, c.caret), c.expected)
            << c.text.toStdString() << " @" << c.caret;
    }
}

TEST(CurrentStatementText, SplitsLinesLikeTheEditorCountsThem)
{
    EXPECT_EQ(CurrentStatement::splitLines(u""), QStringList());
    EXPECT_EQ(CurrentStatement::splitLines(u"a"), QStringList({"a"}));
    // A final line end yields an empty last line, which is why offset 9 in "select 1\n" lands on a
    // line of its own.
    EXPECT_EQ(CurrentStatement::splitLines(u"a\r\n"), QStringList({"a", ""}));
    // "\r\r" holds two separate line ends, so an empty line sits between "a" and "b".
    EXPECT_EQ(CurrentStatement::splitLines(u"a\r\rb\nc"), QStringList({"a", "", "b", "c"}));
}

} // namespace
} // namespace rowcrate

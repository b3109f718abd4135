/*
 * Tests EditorSearchTarget, through which SearchEngine finds and replaces text in a QsciScintilla
 * editor. The fixture gives each test an editor set up by setSQLEditorDefaults and a target bound
 * to it. Positions come back as line and UTF-16 column, whatever bytes the editor stores.
 * replaceAll is one undoable edit that leaves the caret after the last replacement made and no
 * selection. Line breaks in a replacement follow the editor's end-of-line mode, and a search that
 * finds nothing makes no edit at all.
 */
#include "sqleditor/widgets/editor_search_target.h"

#include "sqleditor/search_engine.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/sql_editor_defaults.h"

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

using Sci = QsciScintillaBase;

// The flags are, in order: case sensitive, whole words, backwards, entire document. kEntire
// searches the whole text forwards.
constexpr SearchOptions kEntire{false, false, false, true};
constexpr SearchOptions kBackwards{false, false, true, false};

class EditorSearchTargetTest : public ::testing::Test
{
  protected:
    EditorSearchTargetTest() { setSQLEditorDefaults(&editor); }

    QsciScintilla editor;
    // Declared after editor, so the editor is constructed before the target binds to it.
    EditorSearchTarget target{editor};
};

TEST_F(EditorSearchTargetTest, ColumnsCountUtf16UnitsWhateverTheEditorsBytes)
{
    // é is one UTF-16 unit and the emoji is a surrogate pair of two. So "name" starts at column 1
    // + 1 + 2 + 1 = 5, though the editor holds more bytes before it.
    editor.setText(QString::fromUtf8("é \xF0\x9F\x98\x80 name\nnäme name"));
    editor.setCursorPosition(0, 0);
    EXPECT_EQ(target.lineText(0), QString::fromUtf8("é \xF0\x9F\x98\x80 name"));
    const auto found = SearchEngine::find(target, QStringLiteral("name"), {});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->start, (TextPosition{0, 5})) << "é is one unit, the emoji two";
    EXPECT_EQ(editor.selectedText(), QStringLiteral("name"));
    EXPECT_EQ(target.caret(), (TextPosition{0, 9}));

    const auto next = SearchEngine::find(target, QStringLiteral("NAME"), {});
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->start, (TextPosition{1, 5}));
    // Backwards from (1, 9), "näme" is found at (1, 0), and the caret is left at the match start.
    const auto back = SearchEngine::find(target, QStringLiteral("näme"), kBackwards);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->start, (TextPosition{1, 0}));
    EXPECT_EQ(target.caret(), (TextPosition{1, 0})) << "backwards the caret is at the start";
}

TEST_F(EditorSearchTargetTest, ReplaceAllGivesTheEngineResultAsOneEdit)
{
    struct Case {
        const char *name;
        QString text;
        int caretLine, caretIndex;
        QString pattern, replacement;
        SearchOptions options;
        int count;
        QString expected;
        TextPosition caret;
    };
    // The expected caret sits right after the last replacement made. That is the rightmost one
    // forwards and the leftmost one backwards, as in "b b a" with the caret at (0, 1).
    const Case cases[] = {
        {"holding the pattern", "a a a", 0, 0, "a", "aa", kEntire, 3, "aa aa aa", {0, 8}},
        {"adding lines", "x\ny\nx", 0, 0, "x", "x\nx", kEntire, 2, "x\nx\ny\nx\nx", {4, 1}},
        {"only a middle line",
         "keep\nold one\nkeep",
         0,
         0,
         "old",
         "new",
         kEntire,
         1,
         "keep\nnew one\nkeep",
         {1, 3}},
        {"after multi-byte text",
         QString::fromUtf8("ü a ü a"),
         0,
         0,
         "a",
         "ß",
         kEntire,
         2,
         QString::fromUtf8("ü ß ü ß"),
         {0, 7}},
        {"backwards from the caret", "a a a", 0, 3, "a", "b", kBackwards, 2, "b b a", {0, 1}},
        {"first and last lines", "a\nb\na", 0, 0, "a", "c", kEntire, 2, "c\nb\nc", {2, 1}},
    };
    for (const Case &c : cases) {
        editor.setText(c.text);
        editor.setCursorPosition(c.caretLine, c.caretIndex);
        EXPECT_EQ(target.replaceAll(c.pattern, c.replacement, c.options), c.count) << c.name;
        EXPECT_EQ(editor.text(), c.expected) << c.name;
        EXPECT_EQ(target.caret(), c.caret) << c.name;
        EXPECT_FALSE(editor.hasSelectedText()) << c.name;
        // A single undo restoring the original text shows that all replacements formed one edit.
        editor.undo();
        EXPECT_EQ(editor.text(), c.text) << c.name << ": one undo step";
    }
}

TEST_F(EditorSearchTargetTest, ReplaceAllKeepsTheEditorsLineBreaks)
{
    // With Windows line ends, each "\n" in the replacement is written as "\r\n".
    editor.setEolMode(QsciScintilla::EolWindows);
    editor.setText(QStringLiteral("a\r\nb a\r\nc"));
    EXPECT_EQ(target.replaceAll(QStringLiteral("a"), QStringLiteral("x\ny"), kEntire), 2);
    EXPECT_EQ(editor.text(), QStringLiteral("x\r\ny\r\nb x\r\ny\r\nc"));
}

TEST_F(EditorSearchTargetTest, NothingFoundLeavesTheEditorUntouched)
{
    editor.setText(QStringLiteral("abc"));
    // The undo history is emptied first, so isUndoAvailable below can only be true if replaceAll
    // edited something.
    editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    editor.setCursorPosition(0, 1);
    EXPECT_EQ(target.replaceAll(QStringLiteral("x"), QStringLiteral("y"), kEntire), 0);
    EXPECT_FALSE(editor.isUndoAvailable());
    EXPECT_EQ(target.caret(), (TextPosition{0, 1}));
}

} // namespace

/*
 * Checks how SqlLexer styles text in QsciScintilla editors, comparing each character's style with
 * SqlTokenizer's classes, whose numeric values serve as style numbers. Helpers convert character
 * indexes to UTF-8 byte positions without asking the editor, force styling with SCI_COLOURISE, and
 * read styles and per-line states back through SendScintilla. LexerFixture owns one lexer and one
 * editor configured with it. The tests cover multi-byte and malformed text, style colours and
 * fonts, incremental restyling from stored line states, one lexer shared by several editors, the
 * hash-comment switch and dark palettes.
 */
#include "sqleditor/sql_tokenizer.h"
#include "sqleditor/widgets/sql_lexer.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/sql_editor_defaults.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include <memory>

using namespace rowcrate;
using Sci = QsciScintillaBase;

namespace
{

// Byte position of a character index, worked out independently of the editor.
long bytePos(const QString &text, qsizetype charIndex)
{
    // The UTF-8 length of everything before the index; for example, in "üx" the character x at
    // index 1 sits at byte 2.
    return text.left(charIndex).toUtf8().size();
}

SqlTokenClass styleAtChar(const QsciScintilla &editor, const QString &text, qsizetype charIndex)
{
    // Casting the style number back to a token class relies on the lexer using class values as
    // style numbers.
    return static_cast<SqlTokenClass>(editor.SendScintilla(
        Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(bytePos(text, charIndex))));
}

void styleAll(QsciScintilla &editor)
{
    // Start 0 resets the editor's styled-up-to mark, and end -1 means the end of the document, so
    // the whole text is restyled.
    editor.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
}

// Styles whatever the editor has not styled yet, the way a repaint would ask for it.
void styleRest(QsciScintilla &editor)
{
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    // Starting at the document length leaves the styled-up-to mark where the last edit put it, so
    // styling resumes from there rather than from the beginning.
    editor.SendScintilla(Sci::SCI_COLOURISE, static_cast<unsigned long>(length), -1L);
}

long lineState(const QsciScintilla &editor, int line)
{
    // The lexer stores one value per line; the restyling test reads 1 for a line that ends inside
    // an open block comment.
    return editor.SendScintilla(Sci::SCI_GETLINESTATE, static_cast<unsigned long>(line));
}

// Expected class of every character: the tokenizer's scan of the whole text as one block.
QList<SqlTokenClass> expectedClasses(const QString &text, bool sharp = false)
{
    // Characters outside any token stay Default; indexes are UTF-16, so both halves of a surrogate
    // pair receive the token's class.
    QList<SqlTokenClass> classes(text.size(), SqlTokenClass::Default);
    for (const SqlToken &t : SqlTokenizer(sharp).scan(text).tokens) {
        for (qsizetype i = t.start; i < t.start + t.length; ++i)
            classes[i] = t.tokenClass;
    }
    return classes;
}

struct LexerFixture : ::testing::Test {
    SqlLexer lexer;
    // Declared after the lexer, so the editor is destroyed before the lexer it uses.
    std::unique_ptr<QsciScintilla> editor = std::make_unique<QsciScintilla>();

    void SetUp() override { setSQLEditorDefaults(editor.get(), &lexer); }

    void setText(const QString &text)
    {
        // Styles the whole text at once so the checks do not depend on a repaint requesting
        // styling.
        editor->setText(text);
        styleAll(*editor);
    }
};

} // namespace

TEST_F(LexerFixture, StylesEveryCharacterOfMultiByteTextAtItsBytePosition)
{
    // The text mixes 2-, 3- and 4-byte characters, a CRLF inside a block comment, an unterminated
    // string and a keyword joined to a preceding letter.
    const QString text =
        QStringLiteral("SELECT 'Grüße', naïve AS ä, count(*) FROM t -- ünïcode\n"
                       "/* 日本\r\n語 😀 */ WHERE x = '€😀' + 2.5 AND y <> \"Ω\" ORDER BY 1\n"
                       "'unterminated 日\n"
                       "ÄSELECT select");
    setText(text);
    const QList<SqlTokenClass> expected = expectedClasses(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The low half of a surrogate pair has no byte position of its own; the high half already
        // maps to the character's first byte.
        if (text[i].isLowSurrogate())
            continue;
        EXPECT_EQ(styleAtChar(*editor, text, i), expected[i])
            << "char " << i << " '" << QString(text[i]).toStdString() << "'";
    }
    // Spot checks that do not lean on the tokenizer.
    EXPECT_EQ(styleAtChar(*editor, text, text.indexOf(u"ü")), SqlTokenClass::String);
    EXPECT_EQ(styleAtChar(*editor, text, text.indexOf(u"語")), SqlTokenClass::Comment);
    EXPECT_EQ(styleAtChar(*editor, text, text.indexOf(u"WHERE") + 4), SqlTokenClass::Keyword);
    EXPECT_EQ(styleAtChar(*editor, text, text.indexOf(u"2.5") + 2), SqlTokenClass::Number);
    EXPECT_EQ(styleAtChar(*editor, text, text.lastIndexOf(u"select")), SqlTokenClass::Keyword);
    // Searching from 10 skips the leading SELECT and finds the one after Ä, which is part of a
    // longer word and so is not a keyword.
    EXPECT_EQ(styleAtChar(*editor, text, text.indexOf(u"SELECT", 10)), SqlTokenClass::Default);
    // The last byte of the 4-byte emoji inside the comment still belongs to the comment.
    const long emojiEnd = bytePos(text, text.indexOf(u"😀") + 2) - 1;
    EXPECT_EQ(editor->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(emojiEnd)),
              static_cast<long>(SqlTokenClass::Comment));
}

TEST_F(LexerFixture, StyleDefinitionsCarryTheClassColours)
{
    struct Case {
        SqlTokenClass cls;
        QRgb colour;
        bool italic;
    };
    // Expected RGB foreground per class; Comment is the only italic one.
    const Case cases[] = {
        {SqlTokenClass::Keyword, 0x0000FF, false},  {SqlTokenClass::Function, 0xFF00FF, false},
        {SqlTokenClass::DataType, 0x0000FF, false}, {SqlTokenClass::Operator, 0x808080, false},
        {SqlTokenClass::String, 0xFF0000, false},   {SqlTokenClass::Comment, 0x008000, true},
        {SqlTokenClass::Number, 0x000000, false},
    };
    char family[256] = {};
    // The default style must use the same family as the editor font.
    editor->SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(SqlTokenClass::Default),
                          static_cast<void *>(family));
    EXPECT_EQ(QString::fromUtf8(family), sqlEditorFont().family());
    for (const Case &c : cases) {
        const auto style = static_cast<unsigned long>(c.cls);
        // The editor stores colours as 0xBBGGRR.
        const long bgr = editor->SendScintilla(Sci::SCI_STYLEGETFORE, style);
        // Swaps the outer bytes to turn 0xBBGGRR into 0xRRGGBB, for example 0x123456 into
        // 0x563412.
        const QRgb rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
        EXPECT_EQ(rgb, c.colour) << "style " << style;
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETITALIC, style) != 0, c.italic);
        // No class is bold, and every class keeps size 10 and the editor font family.
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETBOLD, style), 0);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETSIZE, style), 10);
        char styleFamily[256] = {};
        editor->SendScintilla(Sci::SCI_STYLEGETFONT, style, static_cast<void *>(styleFamily));
        EXPECT_EQ(QString::fromUtf8(styleFamily), sqlEditorFont().family());
    }
}

TEST_F(LexerFixture, EditsRestyleFromTheChangedLineUsingTheStoredLineStates)
{
    const QStringList lines = {"select 1", "/* open", "still comment", "end */ from t", "where"};
    setText(lines.join(u'\n'));
    EXPECT_EQ((QList<long>{lineState(*editor, 0), lineState(*editor, 1), lineState(*editor, 2),
                           lineState(*editor, 3), lineState(*editor, 4)}),
              (QList<long>{0, 1, 1, 0, 0}));

    // Typing on line 2 leaves the lines above styled; restyling starts there and must know that
    // line 1 left a comment open.
    editor->insertAt(QStringLiteral("select "), 2, 0);
    const long line2Start = editor->positionFromLineIndex(2, 0);
    const long endStyled = editor->SendScintilla(Sci::SCI_GETENDSTYLED);
    EXPECT_GT(endStyled, 0);
    EXPECT_LE(endStyled, line2Start);
    styleRest(*editor);
    EXPECT_EQ(editor->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(line2Start)),
              static_cast<long>(SqlTokenClass::Comment));

    // Turning the opener into a line comment releases everything below it.
    editor->setSelection(1, 0, 1, 2);
    editor->replaceSelectedText(QStringLiteral("--"));
    styleRest(*editor);
    EXPECT_EQ(lineState(*editor, 1), 0);
    EXPECT_EQ(lineState(*editor, 2), 0);
    const QString text = editor->text();
    EXPECT_EQ(styleAtChar(*editor, text, text.indexOf(u"select", 10)), SqlTokenClass::Keyword);
    EXPECT_EQ(styleAtChar(*editor, text, text.indexOf(u"end")), SqlTokenClass::Keyword);
    EXPECT_EQ(styleAtChar(*editor, text, text.indexOf(u"*/")), SqlTokenClass::Operator);
    EXPECT_EQ(styleAtChar(*editor, text, text.indexOf(u"where")), SqlTokenClass::Keyword);

    // Opening a comment on the last line but one reaches the last line.
    editor->insertAt(QStringLiteral("/*"), 3, 0);
    styleRest(*editor);
    EXPECT_EQ(styleAtChar(*editor, editor->text(), editor->text().indexOf(u"where")),
              SqlTokenClass::Keyword)
        << "the comment opened on line 3 closes on the same line";
    editor->insertAt(QStringLiteral("/*"), 4, 0);
    styleRest(*editor);
    EXPECT_EQ(styleAtChar(*editor, editor->text(), editor->text().indexOf(u"where")),
              SqlTokenClass::Comment);
    EXPECT_EQ(lineState(*editor, 4), 1);
}

TEST_F(LexerFixture, MalformedBytesAndSingleByteDocumentsKeepStylesAligned)
{
    // The raw bytes are appended directly so that bytes which are not valid UTF-8 reach the
    // document without going through a QString conversion.
    editor->SendScintilla(Sci::SCI_CLEARALL);
    const QByteArray raw("\xFF\xC3 SELECT '\xE2\x82' FROM\n");
    editor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(raw.size()),
                          raw.constData());
    styleAll(*editor);
    const auto styleAtByte = [this](long byte) {
        return static_cast<SqlTokenClass>(
            editor->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(byte)));
    };
    EXPECT_EQ(styleAtByte(raw.indexOf("SELECT")), SqlTokenClass::Keyword);
    // The truncated sequence inside the quotes is still styled as part of the string.
    EXPECT_EQ(styleAtByte(raw.indexOf("\xE2")), SqlTokenClass::String);
    // FROM - 2 is the closing quote, which belongs to the string, and FROM + 3 is the last letter
    // of the keyword.
    EXPECT_EQ(styleAtByte(raw.indexOf("FROM") - 2), SqlTokenClass::String);
    EXPECT_EQ(styleAtByte(raw.indexOf("FROM") + 3), SqlTokenClass::Keyword);

    QsciScintilla latin1;
    // With UTF-8 off, each character is stored as one byte, so byte positions equal character
    // indexes.
    latin1.setUtf8(false);
    latin1.setLexer(&lexer);
    latin1.setText(QStringLiteral("'é' ÿFROM FROM"));
    styleAll(latin1);
    const auto latin1Style = [&latin1](long byte) {
        return static_cast<SqlTokenClass>(
            latin1.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(byte)));
    };
    // Bytes: 2 is the closing quote, 5 is the F of "ÿFROM" (a longer word, hence Default), and 10
    // and 13 are the first and last letters of the standalone FROM.
    EXPECT_EQ(latin1Style(2), SqlTokenClass::String);
    EXPECT_EQ(latin1Style(5), SqlTokenClass::Default);
    EXPECT_EQ(latin1Style(10), SqlTokenClass::Keyword);
    EXPECT_EQ(latin1Style(13), SqlTokenClass::Keyword);
}

TEST_F(LexerFixture, OneLexerServesSeveralEditorsAndOutlivesThem)
{
    auto second = std::make_unique<QsciScintilla>();
    setSQLEditorDefaults(second.get(), &lexer);
    auto third = std::make_unique<QsciScintilla>();
    setSQLEditorDefaults(third.get(), &lexer);
    // The fixture's editor and the two new ones are all attached.
    EXPECT_EQ(lexer.attachedEditors().size(), 3);

    const QString text = QStringLiteral("select 'x' from t");
    for (QsciScintilla *e : {editor.get(), second.get(), third.get()}) {
        e->setText(text);
        styleAll(*e);
        EXPECT_EQ(styleAtChar(*e, text, 0), SqlTokenClass::Keyword);
        // Character 8 is the x between the quotes.
        EXPECT_EQ(styleAtChar(*e, text, 8), SqlTokenClass::String);
    }

    // Destroying or detaching the most recent editors must not stop the first one's styling.
    third.reset();
    second->setLexer(nullptr);
    // Only the fixture's editor stays attached, after one editor was destroyed and one was
    // detached.
    EXPECT_EQ(lexer.attachedEditors(), QList<QsciScintilla *>{editor.get()});
    editor->setText(QStringLiteral("from"));
    styleAll(*editor);
    EXPECT_EQ(styleAtChar(*editor, editor->text(), 0), SqlTokenClass::Keyword);

    // A detached editor is left alone even though it was styled by this lexer before.
    second->setText(QStringLiteral("from"));
    styleAll(*second);
    // The detached editor leaves its text in the Default style.
    EXPECT_EQ(styleAtChar(*second, second->text(), 0), SqlTokenClass::Default);

    // The lexer may go first; its editors then simply stop colouring.
    auto shortLived = std::make_unique<SqlLexer>();
    attachSqlLexer(second.get(), shortLived.get());
    // Destroying the lexer while an editor still uses it clears that editor's lexer pointer.
    shortLived.reset();
    EXPECT_EQ(second->lexer(), nullptr);
    second->setText(QStringLiteral("select"));
    // Styling after the lexer is gone must complete; the test makes no further assertion here.
    styleAll(*second);
}

TEST_F(LexerFixture, HashCommentSwitchRestylesAttachedEditors)
{
    const QString text = QStringLiteral("a#b from");
    setText(text);
    EXPECT_EQ(styleAtChar(*editor, text, 2), SqlTokenClass::Default);
    // No styleAll follows the switch, so changing the setting must itself restyle attached
    // editors; from # to the end of the line becomes comment, which includes "from" at 5.
    lexer.setUseSharpAsComment(true);
    EXPECT_EQ(styleAtChar(*editor, text, 2), SqlTokenClass::Comment);
    EXPECT_EQ(styleAtChar(*editor, text, 5), SqlTokenClass::Comment);
    lexer.setUseSharpAsComment(false);
    EXPECT_EQ(styleAtChar(*editor, text, 2), SqlTokenClass::Default);
    EXPECT_EQ(styleAtChar(*editor, text, 5), SqlTokenClass::Keyword);
}

TEST(SqlLexerPalette, EveryClassStaysReadableOnADarkPage)
{
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    // A dark base and light text are installed application-wide and put back at the end.
    dark.setColor(QPalette::Base, QColor(0x23, 0x26, 0x29));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    QApplication::setPalette(dark);
    {
        SqlLexer lexer;
        QsciScintilla editor;
        setSQLEditorDefaults(&editor, &lexer);
        for (const SqlTokenClass cls :
             {SqlTokenClass::Default, SqlTokenClass::Keyword, SqlTokenClass::Comment,
              SqlTokenClass::String, SqlTokenClass::Operator, SqlTokenClass::Number,
              SqlTokenClass::Function, SqlTokenClass::DataType}) {
            const int style = static_cast<int>(cls);
            const auto s = static_cast<unsigned long>(style);
            const auto colour = [](long bgr) {
                // Decodes the editor's 0xBBGGRR value into a QColor.
                return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
            };
            const QColor fore = colour(editor.SendScintilla(Sci::SCI_STYLEGETFORE, s));
            const QColor back = colour(editor.SendScintilla(Sci::SCI_STYLEGETBACK, s));
            // Every style's background must follow the palette's base colour.
            EXPECT_EQ(back, QColor(0x23, 0x26, 0x29)) << "style " << style;
            // Each foreground must be at least 100 lightness units brighter than the background.
            EXPECT_GE(fore.lightness() - back.lightness(), 100) << "style " << style;
        }
    }
    // Restoring the palette keeps later tests in the same process on the original colours; since
    // only EXPECT checks precede it, this line is always reached.
    QApplication::setPalette(original);
}

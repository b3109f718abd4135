/*
 * Applies one shared set of look and editing settings to QScintilla editors that hold SQL, and
 * keeps the line-number gutter wide enough for the line count. setSQLEditorDefaults may run again
 * on the same editor. The edge overlay is created only when the viewport has none, and the
 * linesChanged hookup is guarded by a dynamic property so it is made once. Word characters are set
 * either through attachSqlLexer or directly, because the editor's word handling reads them after
 * the lexer is set.
 */
#include "sqleditor/widgets/sql_editor_defaults.h"

#include "sqleditor/widgets/edge_line_overlay.h"
#include "sqleditor/widgets/qscintilla.h"
#include "sqleditor/widgets/sql_lexer.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>

#include <algorithm>

namespace rowcrate
{

namespace
{

using Sci = QsciScintillaBase;

constexpr int kMinGutterWidth = 30;
constexpr int kGutterPadding = 8;
constexpr int kEdgeColumn = 80;
const QColor kEdgeColor(0x80, 0x80, 0x80);
constexpr const char *kDefaultsApplied = "rowcrateSqlEditorDefaults";

// The gutter holds the widest line number; the line count includes an empty last line.
void fitLineNumberGutter(QsciScintilla *editor)
{
    // A string of 9s as long as the line count's digits. Example: 1234 lines give "9999". max(1,
    // …) makes an empty count still measure "9".
    const QByteArray digits(QByteArray::number(std::max(1, editor->lines())).size(), '9');
    const int textWidth = static_cast<int>(
        editor->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_LINENUMBER, digits.constData()));
    // The width is the measured text plus 8 px, but never under 30 px.
    editor->setMarginWidth(0, std::max(kMinGutterWidth, textWidth + kGutterPadding));
}

} // namespace

QFont sqlEditorFont()
{
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    // The face is used as is when installed. Otherwise the face Qt would substitute is resolved.
    if (QFontDatabase::hasFamily(font.family()))
        return font;
    // Name the substitute explicitly so every part of the editor resolves the same face.
    const QFontInfo substitute(font);
    // A fixed-pitch substitute is named by its family; any other substitute gives way to the
    // system fixed font.
    QFont fallback = substitute.fixedPitch() ? QFont(substitute.family())
                                             : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fallback.setPointSize(10);
    fallback.setStyleHint(QFont::TypeWriter);
    return fallback;
}

const char *sqlEditorWordCharacters()
{
    // Built once and held in a static, so the returned pointer stays valid for the rest of the
    // process. It holds '!' through '~' minus the separators.
    static const QByteArray chars = [] {
        const QByteArray separators("$%&,./:;<=>");
        QByteArray word;
        for (char c = '!'; c <= '~'; ++c) {
            if (!separators.contains(c))
                word.append(c);
        }
        return word;
    }();
    return chars.constData();
}

void attachSqlLexer(QsciScintilla *editor, SqlLexer *lexer)
{
    editor->setLexer(lexer);
    editor->SendScintilla(Sci::SCI_SETWORDCHARS, 0UL, sqlEditorWordCharacters());
    fitLineNumberGutter(editor);
}

void setSQLEditorDefaults(QsciScintilla *editor, SqlLexer *lexer)
{
    editor->setUtf8(true);
    editor->setFont(sqlEditorFont());
    editor->setMarginsFont(sqlEditorFont());

    editor->setMarginType(0, QsciScintilla::NumberMargin);
    editor->setMarginLineNumbers(0, true);
    fitLineNumberGutter(editor);

    // Typing past a line's end fills the gap with blanks.
    editor->SendScintilla(
        Sci::SCI_SETVIRTUALSPACEOPTIONS,
        static_cast<unsigned long>(Sci::SCVS_RECTANGULARSELECTION | Sci::SCVS_USERACCESSIBLE));
    // Insert already toggles overwrite, and the line caret becomes a bar under the whole
    // character while overwriting; both are pinned here so they hold for every SQL editor.
    editor->standardCommands()->find(QsciCommand::EditToggleOvertype)->setKey(Qt::Key_Insert);
    // Pins the caret to a line, which Scintilla draws differently while overwriting.
    editor->SendScintilla(Sci::SCI_SETCARETSTYLE, static_cast<unsigned long>(Sci::CARETSTYLE_LINE));
    editor->setAutoIndent(true);
    editor->setBackspaceUnindents(true);

    editor->setWrapMode(QsciScintilla::WrapNone);
    editor->SendScintilla(Sci::SCI_SETHSCROLLBAR, 1UL);
    editor->SendScintilla(Sci::SCI_SETVSCROLLBAR, 1UL);
    // A scroll width of 1 with tracking on lets the horizontal range grow to the widest line drawn
    // instead of starting at a fixed width.
    editor->SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1UL);
    editor->SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1UL);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    const QPalette palette = editor->palette();
    editor->setSelectionBackgroundColor(palette.color(QPalette::Active, QPalette::Highlight));
    editor->setSelectionForegroundColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    // Passing 0 keeps the selection drawn.
    editor->SendScintilla(Sci::SCI_HIDESELECTION, 0UL);

    // The built-in edge is turned off. The overlay draws the column-80 line instead, and at most
    // one overlay is added per viewport.
    editor->setEdgeMode(QsciScintilla::EdgeNone);
    if (editor->viewport()->findChild<EdgeLineOverlay *>() == nullptr)
        new EdgeLineOverlay(editor, kEdgeColumn, kEdgeColor);

    // The property marks the gutter hookup as made, so repeated calls do not stack duplicate
    // handlers.
    if (!editor->property(kDefaultsApplied).toBool()) {
        editor->setProperty(kDefaultsApplied, true);
        QObject::connect(editor, &QsciScintilla::linesChanged, editor,
                         [editor] { fitLineNumberGutter(editor); });
    }

    // Without a lexer, the word characters still have to be set directly.
    if (lexer != nullptr)
        attachSqlLexer(editor, lexer);
    else
        editor->SendScintilla(Sci::SCI_SETWORDCHARS, 0UL, sqlEditorWordCharacters());
}

} // namespace rowcrate

#include "widgetkit/sql_editor_defaults.h"

#include "widgetkit/edge_line_overlay.h"
#include "widgetkit/qscintilla.h"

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
    const QByteArray digits(QByteArray::number(std::max(1, editor->lines())).size(), '9');
    const int textWidth = static_cast<int>(
        editor->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_LINENUMBER, digits.constData()));
    editor->setMarginWidth(0, std::max(kMinGutterWidth, textWidth + kGutterPadding));
}

// A family the font database lists as installed and fixed-pitch. QFontDatabase::hasFamily()
// is not enough: it resolves font-system aliases, so a name aliased to a proportional face
// passes it.
bool isInstalledFixedPitch(const QStringList &families, const QString &family)
{
    return families.contains(family) && QFontDatabase::isFixedPitch(family) &&
           !QFontDatabase::isPrivateFamily(family);
}

// An installed fixed-pitch family for the SQL editor: Courier New itself, else the face the
// font system substitutes for it when that one qualifies (an alias such as "monospace" may
// resolve to a face that is neither installed nor fixed-pitch), else a familiar face (the
// first is metric-compatible with Courier New), else the first fixed-pitch family installed.
QString editorFamily(const QFont &wanted)
{
    const QStringList families = QFontDatabase::families();
    auto usable = [&families](const QString &family) {
        return isInstalledFixedPitch(families, family);
    };
    if (usable(wanted.family()))
        return wanted.family();
    const QString substitute = QFontInfo(wanted).family();
    if (usable(substitute))
        return substitute;
    for (const char *familiar : {"Liberation Mono", "DejaVu Sans Mono", "Noto Sans Mono",
                                 "Nimbus Mono PS", "FreeMono", "Courier"}) {
        if (usable(QLatin1String(familiar)))
            return QLatin1String(familiar);
    }
    const auto first = std::find_if(families.begin(), families.end(), usable);
    if (first != families.end())
        return *first;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

} // namespace

QFont sqlEditorFont()
{
    QFont wanted(QStringLiteral("Courier New"), 10);
    wanted.setStyleHint(QFont::TypeWriter);
    // Name the face explicitly so every part of the editor resolves the same one.
    QFont font(editorFamily(wanted), 10);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

const char *sqlEditorWordCharacters()
{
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

void attachSqlLexer(QsciScintilla *editor, QsciLexer *lexer)
{
    editor->setLexer(lexer);
    editor->SendScintilla(Sci::SCI_SETWORDCHARS, 0UL, sqlEditorWordCharacters());
    fitLineNumberGutter(editor);
}

void setSQLEditorDefaults(QsciScintilla *editor, QsciLexer *lexer)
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
    editor->SendScintilla(Sci::SCI_SETCARETSTYLE, static_cast<unsigned long>(Sci::CARETSTYLE_LINE));
    editor->setAutoIndent(true);
    editor->setBackspaceUnindents(true);

    editor->setWrapMode(QsciScintilla::WrapNone);
    editor->SendScintilla(Sci::SCI_SETHSCROLLBAR, 1UL);
    editor->SendScintilla(Sci::SCI_SETVSCROLLBAR, 1UL);
    editor->SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1UL);
    editor->SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1UL);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    const QPalette palette = editor->palette();
    editor->setSelectionBackgroundColor(palette.color(QPalette::Active, QPalette::Highlight));
    editor->setSelectionForegroundColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    editor->SendScintilla(Sci::SCI_HIDESELECTION, 0UL);

    editor->setEdgeMode(QsciScintilla::EdgeNone);
    if (editor->viewport()->findChild<EdgeLineOverlay *>() == nullptr)
        new EdgeLineOverlay(editor, kEdgeColumn, kEdgeColor);

    if (!editor->property(kDefaultsApplied).toBool()) {
        editor->setProperty(kDefaultsApplied, true);
        QObject::connect(editor, &QsciScintilla::linesChanged, editor,
                         [editor] { fitLineNumberGutter(editor); });
    }

    if (lexer != nullptr)
        attachSqlLexer(editor, lexer);
    else
        editor->SendScintilla(Sci::SCI_SETWORDCHARS, 0UL, sqlEditorWordCharacters());
}

} // namespace rowcrate

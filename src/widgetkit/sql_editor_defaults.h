#pragma once

#include <QFont>

class QsciLexer;
class QsciScintilla;

namespace rowcrate
{

/// "Courier New" 10 pt, or, where that face is not installed as a fixed-pitch family (a
/// font-system alias of that name does not count), an installed fixed-pitch family from the
/// font database: the face the font system substitutes when it is one, else a familiar
/// monospace face, else the first fixed-pitch family (the system's fixed font only when no
/// fixed-pitch family is installed at all).
QFont sqlEditorFont();

/// The bytes SQL editors treat as word characters: every printable ASCII character except
/// $ % & , . / : ; < = >. Tab, line breaks and blank are whitespace, non-ASCII letters are words.
const char *sqlEditorWordCharacters();

/// Standard look and editing behaviour of an SQL editor: font, line-number gutter that grows
/// with the line count, virtual space past line ends, Insert toggling overwrite, auto-indent,
/// backspace unindenting, both scroll bars, no wrapping, a grey dotted right-margin line at
/// column 80, selection in the system colours and kept visible without focus, UTF-8 text and the
/// SQL word characters. With a lexer the editor is also attached to it (see attachSqlLexer);
/// without one its text stays plain. Safe to call again on the same editor.
void setSQLEditorDefaults(QsciScintilla *editor, QsciLexer *lexer = nullptr);

/// Attaches the (shared) lexer, the program's SqlLexer, and then sets the SQL word characters,
/// which the editor's whole-word search uses. The lexer is not owned by the editor.
void attachSqlLexer(QsciScintilla *editor, QsciLexer *lexer);

} // namespace rowcrate

#pragma once

#include <QFont>

class QsciScintilla;

namespace rowcrate
{

class SqlLexer;

/// "Courier New" 10 pt, or, where that face is not installed, the monospace face the font
/// system substitutes for it (the system's fixed font if the substitute is not monospace).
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
void setSQLEditorDefaults(QsciScintilla *editor, SqlLexer *lexer = nullptr);

/// Attaches the (shared) lexer and then sets the SQL word characters, which the editor's whole-
/// word search uses. The lexer is not owned by the editor.
void attachSqlLexer(QsciScintilla *editor, SqlLexer *lexer);

} // namespace rowcrate

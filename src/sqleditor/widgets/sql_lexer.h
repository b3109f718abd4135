#pragma once

#include "sqleditor/sql_tokenizer.h"
#include "widgetkit/qscintilla.h"

#include <QList>
#include <QPointer>

namespace rowcrate
{

/// Colours SQL in editors by the token classes of SqlTokenizer; style numbers are the class values.
///
/// One instance serves any number of editors at once. The editor library's own custom-lexer
/// plumbing styles only the most recently attached editor, so this class listens to the
/// style-needed signal of every editor it was attached to and styles that editor's document
/// directly. The only per-document state, whether a line ends inside a block comment, is kept in
/// the document's line states, so styling can restart at any line. Attach with
/// QsciScintilla::setLexer (or attachSqlLexer); editors hold it weakly, so either side may be
/// destroyed first. The owner decides its lifetime (parent or explicit delete).
class SqlLexer : public QsciLexerCustom
{
    Q_OBJECT

  public:
    explicit SqlLexer(QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    /// The desktop palette's text background; dark palettes turn the class colours light.
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    const char *wordCharacters() const override;

    /// Switches `#` line comments; every attached editor is restyled when the value changes.
    bool useSharpAsComment() const { return tokenizer_.useSharpAsComment(); }
    void setUseSharpAsComment(bool on);

    /// Called by the editor library when this lexer is attached to (or detached from) an editor.
    void setEditor(QsciScintilla *editor) override;

    /// Styles the byte range [start, end) of the most recently attached editor, widened to whole
    /// lines. Editors request their own styling; this exists for the library's interface.
    void styleText(int start, int end) override;

    /// Editors still alive that currently use this lexer.
    QList<QsciScintilla *> attachedEditors() const;

  private:
    void handleStyleNeeded(QsciScintilla *editor, int position);
    void styleLines(QsciScintilla *editor, long startByte, long endByte);

    SqlTokenizer tokenizer_;
    QList<QPointer<QsciScintilla>> editors_;
};

} // namespace rowcrate

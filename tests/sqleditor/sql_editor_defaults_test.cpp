#include "sqleditor/widgets/sql_lexer.h"
#include "support/external_tool.h"
#include "widgetkit/edge_line_overlay.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/sql_editor_defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace rowcrate;
using Sci = QsciScintillaBase;
using rowcrate::test::ExternalTool;

namespace
{

// Delivers one key press synchronously with no modifiers; text is what the event reports as typed,
// left empty for navigation keys such as Right or Insert.
void press(QsciScintilla &editor, int key, const QString &text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &event);
}

void type(QsciScintilla &editor, const QString &text)
{
    // Each character becomes its own key press, with the upper-case code as the Qt key and the
    // character itself as the text, so 'x' arrives as key X carrying "x".
    for (QChar c : text)
        press(editor, c.toUpper().unicode(), QString(c));
}

// Pumps the event loop in slices of at most 20 ms until the condition holds or 2000 ms have
// passed, then evaluates it once more so a condition that turned true on the last pass still
// counts.
bool waitUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Each test gets a new editor with the defaults already applied and no lexer; tests that call
// setSQLEditorDefaults again configure this same editor a second time.
struct SqlEditorDefaults : ::testing::Test {
    QsciScintilla editor;
    void SetUp() override { setSQLEditorDefaults(&editor); }
};

} // namespace

TEST_F(SqlEditorDefaults, UsesCourierNewOrAnInstalledMonospaceStandIn)
{
    const QFont font = sqlEditorFont();
    // The point size is 10 whichever family ends up chosen.
    EXPECT_EQ(font.pointSize(), 10);
    // hasFamily() would also accept a font-system alias; only the face itself counts.
    if (QFontDatabase::families().contains(QStringLiteral("Courier New"))) {
        EXPECT_EQ(font.family(), QStringLiteral("Courier New"));
    }
    EXPECT_TRUE(QFontDatabase::hasFamily(font.family())) << font.family().toStdString();
    EXPECT_TRUE(QFontDatabase::isFixedPitch(font.family())) << font.family().toStdString();
    // QFontInfo reports the face actually matched, so this rejects a family name that silently
    // resolves to a different face.
    EXPECT_EQ(QFontInfo(font).family(), font.family()) << "the face named is the face used";
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << font.family().toStdString();

    // Without a lexer the editor's own default style carries the font.
    char family[256] = {};
    // The zero-filled buffer keeps the copied family name terminated as long as it is shorter than
    // 256 bytes.
    editor.SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(Sci::STYLE_DEFAULT),
                         static_cast<void *>(family));
    EXPECT_EQ(QString::fromUtf8(family), font.family());
    // Style 0 must carry the same size as the default style.
    EXPECT_EQ(editor.SendScintilla(Sci::SCI_STYLEGETSIZE, static_cast<unsigned long>(0)), 10);
    EXPECT_TRUE(editor.isUtf8());
}

// On a machine where the generic "monospace" alias resolves to a proportional face (and where
// even "Courier New" is an alias of one), the stand-in must still be an installed fixed-pitch
// family. The test above runs again in a child process whose font configuration makes it so.
TEST(SqlEditorFontStandIn, HoldsWhereAliasesResolveToAProportionalFace)
{
    const QStringList families = QFontDatabase::families();
    if (std::none_of(families.begin(), families.end(),
                     [](const QString &f) { return QFontDatabase::isFixedPitch(f); }))
        GTEST_SKIP() << "no fixed-pitch font is installed";
    // The alias target must be proportional; the named family is used when installed, otherwise
    // the first family that is not fixed-pitch.
    QString proportional = QStringLiteral("DejaVu Sans");
    if (!families.contains(proportional)) {
        const auto other = std::find_if(families.begin(), families.end(), [](const QString &f) {
            return !QFontDatabase::isFixedPitch(f);
        });
        if (other == families.end())
            GTEST_SKIP() << "no proportional font is installed";
        proportional = *other;
    }

    const QStringList aliasSets[] = {
        {"monospace"},
        {"monospace", "Courier New", "Courier"},
    };
    for (const QStringList &aliased : aliasSets) {
        QTemporaryDir dir;
        QString aliases;
        // Each binding="same" alias makes the proportional family preferred for that name; both
        // names are escaped because they are placed inside XML.
        for (const QString &generic : aliased)
            aliases += QStringLiteral("<alias binding=\"same\"><family>%1</family>"
                                      "<prefer><family>%2</family></prefer></alias>\n")
                           .arg(generic.toHtmlEscaped(), proportional.toHtmlEscaped());
        QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        // The configuration scans the usual system font directories and puts its cache inside the
        // temporary directory, so the child builds its own cache there.
        conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n"
                                  "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                                  "<dir>/usr/share/fonts</dir>\n<dir>/usr/local/share/fonts</dir>\n"
                                  "<cachedir>%1</cachedir>\n%2</fontconfig>\n")
                       .arg(dir.filePath(QStringLiteral("cache")).toHtmlEscaped(), aliases)
                       .toUtf8());
        conf.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // FONTCONFIG_FILE points the child's fontconfig at the generated file; the offscreen
        // platform lets the child run without a display.
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Runs this same test binary filtered to the font test, so the assertions of that test are
        // checked under the altered aliases.
        const ExternalTool::Run child = ExternalTool::run(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral(
                "--gtest_filter=SqlEditorDefaults.UsesCourierNewOrAnInstalledMonospaceStandIn")},
            environment);
        const std::string label = aliased.join(", ").toStdString();
        ASSERT_TRUE(child.finished) << label << ": " << child.err.toStdString();
        EXPECT_EQ(child.exitCode, 0) << label << ": " << child.out.toStdString();
        // Exit code 0 alone would also result from a filter that matched no test, so the output
        // must report exactly one passed test.
        EXPECT_TRUE(child.out.contains("[  PASSED  ] 1 test.")) << label;
    }
}

TEST_F(SqlEditorDefaults, LineNumberGutterGrowsWithTheLineCountIncludingAnEmptyLastLine)
{
    EXPECT_TRUE(editor.marginLineNumbers(0));
    // An empty editor already reserves at least 30 pixels for line numbers.
    EXPECT_GE(editor.marginWidth(0), 30);
    QStringList lines;
    for (int i = 1; i <= 999; ++i)
        lines.append(QStringLiteral("select %1").arg(i));
    editor.setText(lines.join(u'\n'));
    // With 999 lines the gutter is sized for three digits.
    const int threeDigits = editor.marginWidth(0);
    // The trailing newline creates an empty 1000th line, which must still widen the gutter to four
    // digits.
    editor.append(QStringLiteral("\n"));
    EXPECT_EQ(editor.lines(), 1000);
    EXPECT_GT(editor.marginWidth(0), threeDigits);
    // Going back to one line must narrow the gutter below the three-digit width.
    editor.setText(QStringLiteral("select 1"));
    EXPECT_LT(editor.marginWidth(0), threeDigits);
}

// The lexer brings its own indentation hooks, so both plain and highlighted editors are checked.
TEST(SqlEditorDefaultsKeys, KeyboardEditingFollowsTheStandardOptions)
{
    SqlLexer lexer;
    // The null pointer run checks the editor without a lexer; both runs make the same assertions.
    for (SqlLexer *attached : {static_cast<SqlLexer *>(nullptr), &lexer}) {
        SCOPED_TRACE(attached ? "with lexer" : "plain");
        QsciScintilla editor;
        setSQLEditorDefaults(&editor, attached);

        // Moving past the line end and typing fills the gap with blanks.
        editor.setText(QStringLiteral("ab"));
        editor.setCursorPosition(0, 2);
        // Three Right presses past the end of "ab" move into virtual space; typing then fills
        // those three columns with spaces, giving "ab   x".
        for (int i = 0; i < 3; ++i)
            press(editor, Qt::Key_Right);
        type(editor, QStringLiteral("x"));
        EXPECT_EQ(editor.text(), QStringLiteral("ab   x"));

        // Insert toggles overwriting.
        editor.setText(QStringLiteral("abc"));
        editor.setCursorPosition(0, 0);
        // With overwrite on, Z replaces a; once it is off again, Y is inserted before b, so "abc"
        // becomes "ZYbc".
        press(editor, Qt::Key_Insert);
        EXPECT_TRUE(editor.overwriteMode());
        type(editor, QStringLiteral("Z"));
        press(editor, Qt::Key_Insert);
        EXPECT_FALSE(editor.overwriteMode());
        type(editor, QStringLiteral("Y"));
        EXPECT_EQ(editor.text(), QStringLiteral("ZYbc"));

        // A new line takes the indentation of the one before.
        editor.setText(QStringLiteral("    select"));
        editor.setCursorPosition(0, 10);
        // Return carries "\r" as its text like a real key event; the new second line must copy the
        // four columns of indentation.
        press(editor, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(editor.lines(), 2);
        EXPECT_EQ(editor.indentation(1), 4);

        // Backspace inside the indentation removes a whole level.
        editor.setText(QStringLiteral("        x"));
        editor.setCursorPosition(0, 8);
        // With the cursor after eight leading spaces, one Backspace must remove all eight, leaving
        // just "x".
        press(editor, Qt::Key_Backspace);
        EXPECT_EQ(editor.text(), QStringLiteral("x"));
    }
}

TEST_F(SqlEditorDefaults, WholeWordSearchUsesTheSqlSeparatorsAlsoWithTheLexerAttached)
{
    SqlLexer lexer;
    // Runs a forward, case-insensitive, whole-word, non-regexp search for b from the start without
    // wrapping, and returns the column where the match starts, or -1 when none is found.
    const auto findsWholeWordAt = [this](const QString &text) {
        editor.setText(text);
        if (!editor.findFirst(QStringLiteral("b"), false, false, true, false, true, 0, 0))
            return -1;
        int lineFrom, indexFrom, lineTo, indexTo;
        editor.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        return indexFrom;
    };
    const auto check = [&findsWholeWordAt] {
        // '(' , '_' and '#' belong to words; '$' ',' '.' ':' '=' and blanks separate them.
        EXPECT_EQ(findsWholeWordAt(QStringLiteral("(b _b b# b$")), 9);
        EXPECT_EQ(findsWholeWordAt(QStringLiteral("a.b")), 2);
        EXPECT_EQ(findsWholeWordAt(QStringLiteral("a=b")), 2);
        EXPECT_EQ(findsWholeWordAt(QStringLiteral("a:b")), 2);
        // With b enclosed by '(' on one side there is no whole-word match at all.
        EXPECT_EQ(findsWholeWordAt(QStringLiteral("(b)")), -1);
    };
    // The same checks run without a lexer, after applying the defaults with the lexer, and after
    // attaching it with attachSqlLexer, because a lexer can supply its own word characters.
    check();
    setSQLEditorDefaults(&editor, &lexer);
    check();
    // The lexer is detached first so attachSqlLexer starts from an editor that has none.
    editor.setLexer(nullptr);
    attachSqlLexer(&editor, &lexer);
    check();
}

TEST_F(SqlEditorDefaults, ScrollBarsAppearWhenTheTextNeedsThemAndLinesDoNotWrap)
{
    EXPECT_EQ(editor.wrapMode(), QsciScintilla::WrapNone);
    editor.resize(300, 150);
    editor.show();
    editor.setText(QStringLiteral("select 1"));
    // Lets the shown editor lay out and paint before the scroll bars are inspected.
    QApplication::processEvents();
    EXPECT_FALSE(editor.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(editor.verticalScrollBar()->isVisible());

    // A 207-character first line followed by 40 newlines gives 41 lines, too wide and too tall for
    // 300 by 150 pixels.
    editor.setText(QStringLiteral("select ") + QString(200, u'x') +
                   QStringLiteral("\n").repeated(40));
    // The editor widens its scroll range on a short timer after painting the wider line.
    EXPECT_TRUE(waitUntil([&] { return editor.horizontalScrollBar()->isVisible(); }));
    EXPECT_EQ(editor.lines(), 41);
    EXPECT_TRUE(editor.verticalScrollBar()->isVisible());
}

TEST_F(SqlEditorDefaults, OverwriteCaretSpansTheCharacter)
{
    editor.resize(300, 100);
    editor.show();
    editor.setText(QStringLiteral("abcd"));
    editor.SendScintilla(Sci::SCI_SETCARETPERIOD, 0UL); // no blinking, so a grab always shows it
    // The caret is found by colour in the grab, so it is drawn in a colour picked for that
    // purpose.
    editor.setCaretForegroundColor(Qt::red);
    editor.activateWindow();
    editor.setFocus();
    editor.setCursorPosition(0, 1);
    // Measures the span from the leftmost to the rightmost red column in a fresh grab; with no red
    // pixel the result is negative, which fails the later checks.
    const auto caretWidth = [this] {
        QApplication::processEvents();
        const QImage image = editor.viewport()->grab().toImage();
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == QColor(Qt::red)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right - left + 1;
    };
    // Caret widths are measured only once the editor actually holds focus.
    ASSERT_TRUE(waitUntil([this] { return editor.hasFocus(); }));
    const int insertWidth = caretWidth();
    press(editor, Qt::Key_Insert);
    const int overwriteWidth = caretWidth();
    EXPECT_GE(insertWidth, 1);
    // The overwrite caret covers a whole character, so it must be at least four times the insert
    // caret; a 1-pixel bar needs a block of 4 pixels or more.
    EXPECT_GE(overwriteWidth, 4 * insertWidth);
}

TEST_F(SqlEditorDefaults, DrawsOneDottedGreyEdgeThatFollowsHorizontalScrolling)
{
    // Applying the defaults a second time must not add a second edge overlay.
    setSQLEditorDefaults(&editor);
    const auto overlays = editor.viewport()->findChildren<EdgeLineOverlay *>();
    ASSERT_EQ(overlays.size(), 1);
    const EdgeLineOverlay *edge = overlays.front();
    // The overlay sits on top of the viewport, so mouse events have to pass through it to the
    // editor.
    EXPECT_TRUE(edge->testAttribute(Qt::WA_TransparentForMouseEvents));

    editor.resize(1000, 200);
    editor.show();
    QApplication::processEvents();
    const int x = edge->edgeX();
    ASSERT_GT(x, editor.marginWidth(0));
    const QImage image = editor.viewport()->grab().toImage();
    ASSERT_LT(x, image.width());
    int grey = 0;
    int other = 0;
    // Sampling the top 40 rows of the edge column: at least 10 must match the edge colour and at
    // least 10 must not, so a line exists and has gaps.
    for (int y = 0; y < 40; ++y)
        (image.pixelColor(x, y) == edge->color() ? grey : other)++;
    EXPECT_GE(grey, 10) << "no line drawn";
    EXPECT_GE(other, 10) << "the line is not dotted";

    editor.setText(QString(300, u'x'));
    // Scrolling 40 pixels to the right must move the edge left by the same amount, for example
    // from x = 500 to x = 460.
    editor.SendScintilla(Sci::SCI_SETXOFFSET, 40UL);
    EXPECT_EQ(edge->edgeX(), x - 40);
}

TEST(SqlEditorDefaultsFocus, SelectionStaysVisibleWithoutFocus)
{
    QWidget window;
    // The layout parents both widgets to the window, which deletes them when it goes out of scope.
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new QsciScintilla;
    auto *other = new QLineEdit;
    layout->addWidget(editor);
    layout->addWidget(other);
    setSQLEditorDefaults(editor);
    window.resize(400, 200);
    window.show();
    editor->setText(QStringLiteral("select something from somewhere"));
    editor->selectAll();
    editor->setFocus();
    QApplication::processEvents();
    // Moving focus to the line edit makes the editor lose focus while its selection stays.
    other->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(editor->hasFocus());
    // The selection must still be painted in the active highlight colour after focus has left.
    const QColor highlight = editor->palette().color(QPalette::Active, QPalette::Highlight);
    const QImage image = editor->viewport()->grab().toImage();
    int highlighted = 0;
    // Row 5 is scanned to the right of the gutter, and more than 20 pixels in it must be the
    // highlight colour.
    for (int x = editor->marginWidth(0); x < image.width(); ++x)
        highlighted += image.pixelColor(x, 5) == highlight;
    EXPECT_GT(highlighted, 20);
}

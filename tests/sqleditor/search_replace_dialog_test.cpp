/*
 * Tests SearchReplaceDialog, a tool window that finds and replaces text in the editor it is opened
 * for. It keeps its options, window position and find and replace histories in a SettingsStore.
 * The fixture shows a main window with an editor as its central widget and builds the dialog
 * lazily on first use. recreated destroys the dialog and reopens the same settings file in a fresh
 * store, so tests see what survives a restart. Children are reached by object name, and searchFor
 * works the dialog as a user would, by filling both boxes and clicking Search.
 */
#include "sqleditor/widgets/search_replace_dialog.h"

#include "core/settings_store.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/sql_editor_defaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace rowcrate;

namespace
{

class SearchReplaceDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        owner.setGeometry(100, 80, 800, 600);
        owner.show();
        editor = new QsciScintilla(&owner);
        setSQLEditorDefaults(editor);
        owner.setCentralWidget(editor);
        // Pending events are handled so the shown owner and its editor have settled geometry
        // before tests measure it.
        QCoreApplication::processEvents();
    }

    SearchReplaceDialog &dialog()
    {
        // Built on first use, so a test can write to the store before the dialog reads it.
        if (!m_dialog)
            m_dialog = std::make_unique<SearchReplaceDialog>(*store, &owner);
        return *m_dialog;
    }
    /// The window made again, as after a restart.
    SearchReplaceDialog &recreated()
    {
        // The dialog goes first, then the store is flushed and replaced, so the new dialog loads
        // only what reached the settings file.
        m_dialog.reset();
        store->flush();
        store = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        return dialog();
    }

    template <typename T> T *child(const char *name)
    {
        T *found = dialog().findChild<T *>(QLatin1String(name));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox *findBox() { return child<QComboBox>("edtTextToFind"); }
    QComboBox *replaceBox() { return child<QComboBox>("edtTextToReplace"); }
    QCheckBox *box(const char *name) { return child<QCheckBox>(name); }
    QString status() { return child<QLabel>("lblStatus")->text(); }

    /// Types the texts and clicks "Search".
    void searchFor(const QString &find, const QString &replacement = {}, bool replace = false)
    {
        // cbReplace decides whether the click finds the next match or replaces all.
        box("cbReplace")->setChecked(replace);
        findBox()->setEditText(find);
        replaceBox()->setEditText(replacement);
        child<QPushButton>("btnOK")->click();
    }

    static QStringList items(QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }

    static void pressKey(QWidget *target, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers the press at once, without focus or a running event loop.
        QCoreApplication::sendEvent(target, &press);
    }

    QTemporaryDir m_dir;
    // Built from m_dir, which is declared earlier and so exists by then.
    std::unique_ptr<SettingsStore> store =
        std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    QMainWindow owner;
    // Owned by owner, which deletes it.
    QsciScintilla *editor = nullptr;

  private:
    // Declared last, so it is destroyed before owner and store, which it was given.
    std::unique_ptr<SearchReplaceDialog> m_dialog;
};

TEST_F(SearchReplaceDialogTest, FieldsCaptionsAndStartingState)
{
    SearchReplaceDialog &d = dialog();
    EXPECT_EQ(d.objectName(), QStringLiteral("frmSearchReplace"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Search and replace"));
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(d.isModal());
    EXPECT_EQ(d.size(), QSize(437, 279));
    // Minimum equal to maximum fixes the size at 437 by 279.
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "not resizable";
    EXPECT_FALSE(d.isVisible()) << "hidden until called";

    // The "&" in each caption marks its keyboard shortcut letter.
    const std::pair<const char *, const char *> checkBoxes[] = {
        {"cbReplace", "  &replace with"},           {"cbCaseSensitive", "&Case sensitive"},
        {"cbWholeWords", "&Whole words only"},      {"cbSearchBackwards", "Search &backwards"},
        {"cbEntireDoc", "Search &entire document"},
    };
    for (const auto &[name, caption] : checkBoxes) {
        EXPECT_EQ(box(name)->text(), QString::fromUtf8(caption)) << name;
        EXPECT_FALSE(box(name)->isChecked()) << name;
    }
    EXPECT_EQ(child<QLabel>("lblTextToFind")->text(), QStringLiteral("&Text to find"));
    EXPECT_EQ(child<QLabel>("lblTextToFind")->buddy(), findBox());
    EXPECT_EQ(child<QPushButton>("btnOK")->text(), QStringLiteral("Search"));
    EXPECT_TRUE(child<QPushButton>("btnOK")->isDefault());
    EXPECT_EQ(child<QPushButton>("btnCancel")->text(), QStringLiteral("Close"));
    EXPECT_TRUE(findBox()->isEditable());
    EXPECT_TRUE(replaceBox()->isEditable());
    EXPECT_EQ(findBox()->count(), 0);
    EXPECT_EQ(findBox()->currentText(), QString());
    EXPECT_TRUE(status().isEmpty());

    // The replace box is enabled only while cbReplace is checked.
    EXPECT_FALSE(replaceBox()->isEnabled());
    box("cbReplace")->click();
    EXPECT_TRUE(replaceBox()->isEnabled());
    box("cbReplace")->click();
    EXPECT_FALSE(replaceBox()->isEnabled());
}

TEST_F(SearchReplaceDialogTest, AStoredOptionCountsOnlyWhenItIsExactlyOne)
{
    // Only the exact text "1" turns an option on; "2", "-1", "TRUE" and the empty string all read
    // as off.
    const std::pair<const char *, bool> stored[] = {
        {"1", true}, {"0", false}, {"2", false}, {"-1", false}, {"TRUE", false}, {"", false},
    };
    for (const auto &[value, checked] : stored) {
        for (const char *key : {"SearchReplace_casesensitive", "SearchReplace_backwards",
                                "SearchReplace_fulldoc", "SearchReplace_wholeword"})
            store->writeString(QLatin1String(key), QLatin1String(value));
        // A fresh dialog per value, so each round reads the store anew.
        const SearchOptions options = recreated().options();
        EXPECT_EQ(options, (SearchOptions{checked, checked, checked, checked})) << value;
    }
}

TEST_F(SearchReplaceDialogTest, CloseAndEscapeStorePositionAndOptionsTheCaptionBoxDoesNot)
{
    SearchReplaceDialog &d = dialog();
    auto closeWithButton = [this] { child<QPushButton>("btnCancel")->click(); };
    auto closeWithEscape = [this] { pressKey(findBox(), Qt::Key_Escape); };
    const std::vector<std::function<void()>> closers{closeWithButton, closeWithEscape};
    for (const auto &close : closers) {
        d.openFor(editor);
        ASSERT_TRUE(d.isVisible());
        d.move(123, 77);
        // In order: case sensitive on, whole words off, backwards on, entire document off. These
        // are stored as 1, 0, 1 and 0.
        d.setOptions({true, false, true, false});
        close();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(store->readString(QStringLiteral("SearchReplace_X")), QStringLiteral("123"));
        EXPECT_EQ(store->readString(QStringLiteral("SearchReplace_Y")), QStringLiteral("77"));
        EXPECT_EQ(store->readString(QStringLiteral("SearchReplace_casesensitive")), "1");
        EXPECT_EQ(store->readString(QStringLiteral("SearchReplace_wholeword")), "0");
        EXPECT_EQ(store->readString(QStringLiteral("SearchReplace_backwards")), "1");
        EXPECT_EQ(store->readString(QStringLiteral("SearchReplace_fulldoc")), "0");
        // Clearing these keys makes the second closer prove that it writes them itself.
        for (const char *key : {"SearchReplace_X", "SearchReplace_Y", "SearchReplace_casesensitive",
                                "SearchReplace_backwards"})
            store->deleteValue(QLatin1String(key));
    }

    d.openFor(editor);
    d.move(300, 200);
    d.setOptions({true, true, true, true});
    // Closing through the window rather than Close or Escape writes nothing. Position and case
    // sensitivity stay absent, and fulldoc keeps its earlier 0 even though the options now say 1.
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(store->hasValue(QStringLiteral("SearchReplace_X")));
    EXPECT_FALSE(store->hasValue(QStringLiteral("SearchReplace_casesensitive")));
    EXPECT_EQ(store->readString(QStringLiteral("SearchReplace_fulldoc")), "0");
}

TEST_F(SearchReplaceDialogTest, ShownForAnEditorItTakesItsStoredPlaceOrCentresOverItsOwner)
{
    SearchReplaceDialog &d = dialog();
    d.openFor(editor);
    const QRect area = owner.frameGeometry();
    const QRect frame = d.frameGeometry();
    // With no stored position, the dialog is centred over its owner's frame, within 2 pixels.
    EXPECT_NEAR(frame.center().x(), area.center().x(), 2);
    EXPECT_NEAR(frame.center().y(), area.center().y(), 2);
    EXPECT_EQ(d.focusWidget(), findBox()) << "typing goes to the text to find";
    d.hide();

    // A stored position takes precedence over centring.
    store->writeInteger(QStringLiteral("SearchReplace_X"), 40);
    store->writeInteger(QStringLiteral("SearchReplace_Y"), 50);
    d.openFor(editor);
    EXPECT_EQ(d.pos(), QPoint(40, 50));
    d.hide();

    d.move(500, 400);
    // Without an editor the dialog only shows and is not moved.
    d.openFor(nullptr);
    EXPECT_EQ(d.pos(), QPoint(500, 400)) << "without an editor the window stays where it was";
}

TEST_F(SearchReplaceDialogTest, FindSelectsTheMatchAndBringsItNearTheMiddle)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("select %1 from t").arg(i);
    editor->setText(lines.join(QLatin1Char('\n')));
    editor->setCursorPosition(0, 0);
    owner.resize(600, 400);
    QCoreApplication::processEvents();

    SearchReplaceDialog &d = dialog();
    d.openFor(editor);
    searchFor(QStringLiteral("SELECT 150 "));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("select 150 "));
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 150);
    EXPECT_EQ(index, 11) << "the caret stands at the match's end";
    const int visible =
        static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    ASSERT_GT(visible, 4);
    // The match line should be within one line of the middle of the view.
    const int middle = editor->firstVisibleLine() + visible / 2;
    EXPECT_LE(std::abs(middle - 150), 1) << "first " << editor->firstVisibleLine();
    EXPECT_TRUE(status().isEmpty());

    // Backwards from there finds the same line's match first, then an earlier one.
    box("cbSearchBackwards")->setChecked(true);
    searchFor(QStringLiteral("select 1"));
    editor->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 150);
    EXPECT_EQ(index, 0);
    searchFor(QStringLiteral("select 1"));
    editor->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 149);
}

TEST_F(SearchReplaceDialogTest, AFindWithoutMatchSaysWhyInTheStatusLine)
{
    editor->setText(QStringLiteral("select Name\nfrom t"));
    SearchReplaceDialog &d = dialog();
    d.openFor(editor);
    const struct {
        int line, index;
        bool backwards;
        const char *find;
        const char *status;
    } cases[] = {
        {0, 0, false, "zzz", "\"zzz\" not found"},
        {0, 0, false, "NAME", ""},
        {1, 2, false, "name", "End of the text reached, no further match"},
        {0, 3, true, "from", "Start of the text reached, no further match"},
        {0, 3, true, "<t>", "\"<t>\" not found"},
    };
    for (const auto &c : cases) {
        editor->setCursorPosition(c.line, c.index);
        box("cbSearchBackwards")->setChecked(c.backwards);
        searchFor(QString::fromUtf8(c.find));
        EXPECT_EQ(status(), QString::fromUtf8(c.status)) << c.find;
    }
}

TEST_F(SearchReplaceDialogTest, ReplaceAllShowsTheCountAndIsOneUndoStep)
{
    editor->setText(QStringLiteral("a b a\nä a"));
    SearchReplaceDialog &d = dialog();
    d.openFor(editor);
    box("cbEntireDoc")->setChecked(true);
    // With the whole document searched, the three plain "a" are replaced and "ä" is not.
    searchFor(QStringLiteral("a"), QStringLiteral("[a]"), true);
    EXPECT_EQ(editor->text(), QStringLiteral("[a] b [a]\nä [a]"));
    EXPECT_EQ(status(), QStringLiteral("3 items replaced"));

    editor->undo();
    EXPECT_EQ(editor->text(), QStringLiteral("a b a\nä a"));

    searchFor(QStringLiteral("zzz"), QStringLiteral("y"), true);
    EXPECT_EQ(status(), QStringLiteral("0 items replaced"));
    // An empty text to find replaces nothing and still reports 0 items.
    searchFor(QString(), QStringLiteral("y"), true);
    EXPECT_EQ(status(), QStringLiteral("0 items replaced"));
    EXPECT_EQ(editor->text(), QStringLiteral("a b a\nä a"));

    box("cbReplace")->setChecked(false);
    findBox()->setEditText(QStringLiteral("b"));
    // Return in the find box starts a search. With cbReplace off it finds "b", and a find clears
    // the status line.
    pressKey(findBox()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(status().isEmpty()) << "Enter searches; a find clears the status line";
    EXPECT_EQ(editor->selectedText(), QStringLiteral("b"));
}

TEST_F(SearchReplaceDialogTest, HistoriesKeepTwentyNewestFirstAndReplaceOtherCase)
{
    editor->setText(QStringLiteral("alpha beta"));
    SearchReplaceDialog &d = dialog();
    d.openFor(editor);

    // In find mode the typed replacement goes into no history.
    searchFor(QStringLiteral("Alpha"), QStringLiteral("typed but not used"));
    EXPECT_EQ(items(findBox()), QStringList{"Alpha"});
    EXPECT_EQ(findBox()->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(items(replaceBox()), QStringList{}) << "a find keeps no replacement";
    EXPECT_EQ(store->readString(QStringLiteral("SearchValue\\Count")), QStringLiteral("1"));
    EXPECT_EQ(store->readString(QStringLiteral("SearchValue\\Item0")), QStringLiteral("Alpha"));

    searchFor(QStringLiteral("beta"));
    // "ALPHA" differs from "Alpha" only in case, so the old entry is dropped and the new form goes
    // to the top.
    searchFor(QStringLiteral("ALPHA"));
    EXPECT_EQ(items(findBox()), QStringList({"ALPHA", "beta"}))
        << "the new form replaces the old one";

    searchFor(QString());
    EXPECT_EQ(items(findBox()), QStringList({"ALPHA", "beta"})) << "an empty text is not kept";

    searchFor(QStringLiteral("alpha"), QStringLiteral("x"), true);
    // The empty replacement just used is shown but not added, leaving "x" as the only history
    // item.
    searchFor(QStringLiteral("x"), QString(), true);
    EXPECT_EQ(items(replaceBox()), QStringList{"x"}) << "an empty replacement is not kept";
    EXPECT_EQ(replaceBox()->currentText(), QString()) << "the box shows the text just used";
    EXPECT_EQ(store->readString(QStringLiteral("SearchReplaceValue\\Item0")), QStringLiteral("x"));

    // 21 more entries on top of the earlier ones exceed the limit, so only the newest 20, "text
    // 21" back to "text 2", remain.
    for (int i = 1; i <= 21; ++i)
        searchFor(QStringLiteral("text %1").arg(i));
    const QStringList history = items(findBox());
    ASSERT_EQ(history.size(), 20);
    EXPECT_EQ(history.first(), QStringLiteral("text 21"));
    EXPECT_EQ(history.last(), QStringLiteral("text 2"));

    // After the restart, both histories and each box's current text come back from the store. The
    // replace box shows its newest item, "x".
    SearchReplaceDialog &again = recreated();
    (void)again;
    EXPECT_EQ(items(findBox()), history);
    EXPECT_EQ(findBox()->currentText(), QStringLiteral("text 21"));
    EXPECT_EQ(replaceBox()->currentText(), QStringLiteral("x"));
}

TEST_F(SearchReplaceDialogTest, RepeatActsOnlyOnTheAttachedEditorWhichLapsesWithIt)
{
    // No parent, so the test deletes it itself.
    auto *other = new QsciScintilla;
    other->setText(QStringLiteral("one one"));
    editor->setText(QStringLiteral("one one"));
    SearchReplaceDialog &d = dialog();
    d.openFor(editor);
    searchFor(QStringLiteral("one"));
    d.hide();
    // The first find selected the first "one", leaving the caret at its end, 3.
    EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 3);

    // repeat given an editor other than the attached one does nothing to either.
    d.repeat(other);
    EXPECT_FALSE(other->hasSelectedText());
    EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 3);
    // On the attached editor, repeat finds the next "one" even while the dialog is hidden, putting
    // the caret at 7.
    d.repeat(editor);
    EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 7)
        << "repeats while hidden";

    d.openFor(other);
    // Deleting the attached editor leaves the dialog with none. A later search then does nothing
    // and leaves the status empty.
    delete other;
    EXPECT_EQ(d.attachedEditor(), nullptr);
    searchFor(QStringLiteral("one"), QStringLiteral("two"), true);
    EXPECT_TRUE(status().isEmpty()) << "nothing attached, nothing done";
}

} // namespace

/*
 * Tests NotesPanel, which edits the note of the current cell, stored in CellNotes under data set,
 * row and field, and lists a data set's notes in an outline tree. setCurrentCell picks the cell
 * the editor shows, and typing saves the editor text with CRLF line ends. cellHintChanged fires
 * only when a cell gains or loses a note, and clicking an outline entry emits jumpRequested. The
 * helpers send raw key and mouse events straight to the widgets.
 */
#include "query/widgets/notes_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>
#include <vector>

namespace rowcrate
{
namespace
{

using Key = CellNotes::Key;
using Cell = std::tuple<int, qint64, int>;

// Sends press and release with sendEvent, so no focus or active window is needed; text is what the
// editor inserts.
void press(QWidget *target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
           const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(target, &up);
}

void type(QWidget *target, const QString &text)
{
    // Key codes are only Space or A; the editor inserts the event's text, so any character types
    // itself.
    for (const QChar c : text)
        press(target, c == u' ' ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(c));
}

void click(QTreeWidget *tree, QTreeWidgetItem *item)
{
    const QPoint at = tree->visualItemRect(item).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &up);
}

QStringList treeTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *top = tree->topLevelItem(i);
        QStringList children;
        for (int k = 0; k < top->childCount(); ++k)
            children.append(top->child(k)->text(0));
        texts.append(top->text(0) + ": " + children.join(", "));
    }
    return texts;
}

class NotesPanelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        panel.resize(240, 400);
        panel.show();
        QCoreApplication::processEvents();
        QObject::connect(
            &panel, &NotesPanel::cellHintChanged,
            [this](int set, qint64 row, int field) { hints.emplace_back(set, row, field); });
        QObject::connect(
            &panel, &NotesPanel::jumpRequested,
            [this](int set, qint64 row, int field) { jumps.emplace_back(set, row, field); });
    }

    CellNotes &notes() { return panel.cellNotes(); }
    QPlainTextEdit *editor() { return panel.editor(); }
    QTreeWidget *tree() { return panel.outlineTree(); }
    QString stored(const Key &key)
    {
        const auto note = notes().find(key);
        return note ? note->text : QStringLiteral("<none>");
    }

    NotesPanel panel;
    std::vector<Cell> hints;
    std::vector<Cell> jumps;
};

TEST_F(NotesPanelTest, ComponentsCarryTheirNames)
{
    EXPECT_EQ(editor()->objectName(), "mmRowNotes");
    EXPECT_EQ(tree()->objectName(), "tvNotes");
    EXPECT_EQ(panel.outlinePages()->objectName(), "pgcNotesOutline");
    EXPECT_EQ(panel.outlinePages()->tabText(0), "Outline");
    EXPECT_EQ(panel.outlinePages()->widget(0), tree());
}

TEST_F(NotesPanelTest, TypingSavesTheNoteAndReportsMarkChangesOnly)
{
    panel.setCurrentCell(0, 7, 2, true);
    // A lone space counts as blank, so nothing is stored and no hint fires; the next key makes "
    // a" and creates the first note.
    type(editor(), " ");
    EXPECT_EQ(notes().count(), 0) << "a blank editor stores nothing";
    EXPECT_TRUE(hints.empty());

    type(editor(), "a");
    EXPECT_EQ(stored({0, 7, 2}), " a\r\n");
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0], Cell(0, 7, 2));
    EXPECT_EQ(treeTexts(tree()), QStringList({"Item 1: Note 1"}));
    EXPECT_TRUE(tree()->currentItem() && tree()->currentItem()->text(0) == "Note 1");

    // The Return key's text is "\r". The stored note ends every line with CRLF, including the
    // last, while cellHint joins lines with a bare newline.
    press(editor(), Qt::Key_Return, Qt::NoModifier, "\r");
    type(editor(), "a");
    EXPECT_EQ(stored({0, 7, 2}), " a\r\na\r\n");
    EXPECT_EQ(hints.size(), 1u) << "the mark did not change";
    EXPECT_EQ(panel.cellHint(7, 2), " a\na");

    // Clearing the editor deletes the note, which changes the mark a second time and empties the
    // outline.
    editor()->selectAll();
    press(editor(), Qt::Key_Backspace);
    EXPECT_EQ(notes().count(), 0);
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[1], Cell(0, 7, 2));
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
}

TEST_F(NotesPanelTest, LoadingANoteKeepsItsTextExactly)
{
    // Holds a no-break space, a character beyond 16 bits and CRLF breaks, including a final one
    // the editor does not show.
    const QString text = QString::fromUtf16(u"a\u00A0b \U0001F600\r\nzweite Zeile\r\n");
    notes().store({2, 3, 1}, text);
    panel.setCurrentCell(2, 3, 1, true);
    EXPECT_EQ(editor()->toPlainText(), "a b \U0001F600\nzweite Zeile");
    EXPECT_EQ(stored({2, 3, 1}), text) << "loading must not save back";
    EXPECT_TRUE(hints.empty());

    editor()->moveCursor(QTextCursor::End);
    type(editor(), "a");
    EXPECT_EQ(stored({2, 3, 1}), QString::fromUtf16(u"a\u00A0b \U0001F600\r\nzweite Zeilea\r\n"))
        << "no-break spaces and astral characters survive an edit";

    // A cell without a note empties the editor and leaves the outline with no current item,
    // storing nothing.
    panel.setCurrentCell(2, 4, 1, true);
    EXPECT_TRUE(editor()->toPlainText().isEmpty());
    EXPECT_EQ(tree()->currentItem(), nullptr);
    EXPECT_EQ(notes().count(), 1) << "leaving a cell does not touch its note";
}

TEST_F(NotesPanelTest, OutlineFollowsTheDataSetAndJumpsToNotes)
{
    // Three notes in set 0 on rows 5 and 2, and one in set 1. The outline lists only the current
    // set, one item per row ordered by row, with that row's notes ordered by field.
    notes().store({0, 5, 3}, u"five/three\r\n");
    notes().store({0, 5, 1}, u"five/one\r\n");
    notes().store({0, 2, 0}, u"two/zero\r\n");
    notes().store({1, 1, 0}, u"other set\r\n");

    panel.setCurrentCell(1, 1, 0, true);
    EXPECT_EQ(treeTexts(tree()), QStringList({"Item 1: Note 1"}));
    panel.setCurrentCell(0, 2, 0, true);
    ASSERT_EQ(treeTexts(tree()), QStringList({"Item 1: Note 1", "Item 2: Note 1, Note 2"}));

    // The window forwards jumps to the results view, which selects the cell and so reports it
    // back; the outline must survive that (the clicked item stays alive).
    QObject::connect(&panel, &NotesPanel::jumpRequested, [this](int set, qint64 row, int field) {
        panel.setCurrentCell(set, row, field, true);
        panel.rebuildOutline();
    });
    // The second top-level item is row 5, whose children are the notes on fields 1 and 3.
    QTreeWidgetItem *item2 = tree()->topLevelItem(1);
    click(tree(), item2);
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0], Cell(0, 5, 1)) << "an item jumps to its first note";
    // The handler connected above runs inside the click, so item2 would dangle if the outline were
    // rebuilt then.
    EXPECT_EQ(tree()->topLevelItem(1), item2) << "not rebuilt while jumping";
    EXPECT_EQ(editor()->toPlainText(), "five/one");
    EXPECT_EQ(tree()->currentItem(), item2->child(0));

    click(tree(), item2->child(1));
    ASSERT_EQ(jumps.size(), 2u);
    EXPECT_EQ(jumps[1], Cell(0, 5, 3));
    EXPECT_EQ(editor()->toPlainText(), "five/three");
    EXPECT_TRUE(hints.empty());
}

TEST_F(NotesPanelTest, WithoutADataSetTheOutlineIsEmptyAndTypingStoresNothing)
{
    notes().store({0, 1, 0}, u"note\r\n");
    panel.setCurrentCell(0, 1, 0, true);
    ASSERT_EQ(tree()->topLevelItemCount(), 1);

    // A data set of -1 with false as the last argument means no current cell: the outline empties
    // and typed text is kept nowhere.
    panel.setCurrentCell(-1, -1, -1, false);
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    type(editor(), "lost");
    EXPECT_EQ(notes().count(), 1);
    EXPECT_EQ(stored({0, 1, 0}), "note\r\n");
    EXPECT_EQ(panel.cellHint(1, 0), "");

    panel.setCurrentCell(0, 1, 0, true);
    EXPECT_EQ(editor()->toPlainText(), "note");
}

TEST_F(NotesPanelTest, LocalResultNotesStayWithRowAndFieldAcrossReruns)
{
    // A result on tab 3 renumbers its rows on each run; its notes stay keyed by tab, row and
    // field.
    const int localTab = 3;
    panel.setCurrentCell(localTab, 1, 0, true);
    type(editor(), "on row 1");
    panel.setCurrentCell(localTab, 3, 1, true);
    type(editor(), "on row 3");
    ASSERT_EQ(notes().count(), 2);

    // A rerun first empties the local result: no row is current while it is empty.
    panel.setCurrentCell(localTab, -1, -1, false);
    EXPECT_TRUE(editor()->toPlainText().isEmpty());
    type(editor(), "x");
    EXPECT_EQ(notes().count(), 2) << "an empty result has no cell to note";

    // The new result numbers its rows 1, 2, 3 ... again, on the same tab.
    panel.setCurrentCell(localTab, 1, 0, true);
    EXPECT_EQ(editor()->toPlainText(), "on row 1");
    EXPECT_EQ(panel.cellHint(3, 1), "on row 3");
    EXPECT_EQ(treeTexts(tree()), QStringList({"Item 1: Note 1", "Item 2: Note 1"}));
}

TEST_F(NotesPanelTest, PackageNotesLoadWithoutBeingSavedBack)
{
    MemoryTable table;
    table.setFields({FieldDef::of("notes", FieldType::String, 1024),
                     FieldDef::of("resultsetid", FieldType::Integer),
                     FieldDef::of("rowindex", FieldType::Integer),
                     FieldDef::of("colindex", FieldType::Integer)});
    table.appendRow();
    table.setText(0, 0, u"from package\r\n");
    table.setInt(0, 1, 0);
    table.setInt(0, 2, 4);
    table.setInt(0, 3, 0);

    // The table's notes, resultsetid, rowindex and colindex columns give the text and key, here
    // set 0, row 4, field 0. While package loading is on, the note is listed in the outline but
    // shown in the editor only after a later setCurrentCell.
    panel.setPackageLoading(true);
    panel.setCurrentCell(0, 4, 0, true);
    ASSERT_TRUE(panel.loadPackageNotes(table));
    EXPECT_TRUE(editor()->toPlainText().isEmpty()) << "no note is loaded while loading";
    EXPECT_EQ(treeTexts(tree()), QStringList({"Item 1: Note 1"}));
    panel.setPackageLoading(false);

    panel.setCurrentCell(0, 4, 0, true);
    EXPECT_EQ(editor()->toPlainText(), "from package");
    EXPECT_EQ(stored({0, 4, 0}), "from package\r\n");
}

TEST_F(NotesPanelTest, CtrlNAndToggleFocusMoveBetweenEditorAndGrid)
{
    int gridRequests = 0;
    QObject::connect(&panel, &NotesPanel::gridFocusRequested, [&gridRequests] { ++gridRequests; });
    // The text is the control character Ctrl+N produces; the panel turns the key into
    // gridFocusRequested instead of inserting it.
    press(editor(), Qt::Key_N, Qt::ControlModifier, QString(QChar(14)));
    EXPECT_EQ(gridRequests, 1);
    EXPECT_TRUE(editor()->toPlainText().isEmpty()) << "Ctrl+N types nothing";

    // The panel sits beside a line edit in an active window so focus can really move. It is taken
    // out again at the end, because the fixture owns it and the window would otherwise delete it
    // as a child.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new QLineEdit;
    layout->addWidget(grid);
    layout->addWidget(&panel);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());

    editor()->setPlainText("call first,\nthen write");
    // Focus goes to the editor with the cursor at the end, so typed text follows the existing
    // text; a second call returns focus to the given grid.
    panel.toggleFocus(grid);
    EXPECT_TRUE(editor()->hasFocus());
    type(editor(), " x");
    EXPECT_EQ(editor()->toPlainText(), "call first,\nthen write x") << "typing adds at the end";
    panel.toggleFocus(grid);
    EXPECT_TRUE(grid->hasFocus());
    panel.toggleFocus(nullptr);
    EXPECT_TRUE(editor()->hasFocus());
    panel.toggleFocus(nullptr);
    EXPECT_TRUE(editor()->hasFocus()) << "no grid to go to";
    layout->removeWidget(&panel);
    panel.setParent(nullptr);
}

TEST_F(NotesPanelTest, OutlineKeepsItsHeightWhenThePanelGrows)
{
    // The outline height stays at 120 while the panel grows from 400 to 600, so the extra space
    // goes to the editor.
    panel.setOutlineHeight(120);
    EXPECT_EQ(panel.outlineHeight(), 120);
    panel.resize(240, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.outlineHeight(), 120);
    EXPECT_GT(editor()->height(), 300);
}

} // namespace
} // namespace rowcrate

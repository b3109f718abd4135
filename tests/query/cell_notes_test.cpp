/*
 * Exercises CellNotes, a store of cell notes keyed by result set, row identifier and field, the
 * way an editor drives it. The setCurrent* calls pick the cell, saveCellNote and loadCellNote move
 * text between the editor and the store, and store writes a key directly. The tests fix how editor
 * text is turned into stored CR LF text, when blank text deletes, and when a save is skipped. They
 * also cover how lastNoteId and the change mark follow edits, how hints and outlines are built,
 * and how a package notes table is loaded and survives RecordStream.
 */
#include "query/cell_notes.h"

#include "packages/record_stream.h"

#include <gtest/gtest.h>

#include <functional>

namespace rowcrate
{
namespace
{

using Key = CellNotes::Key;
using Outcome = CellNotes::SaveOutcome;

// Sets the three parts of the current cell one after another, so the next save or load in a test
// acts on key; a -1 in any part leaves no usable cell, as the skip test shows.
void setCurrent(CellNotes &notes, const Key &key)
{
    notes.setCurrentDataSetIndex(key.resultSetId);
    notes.setCurrentRowId(key.rowId);
    notes.setCurrentColumn(key.field);
}

QString storedText(const CellNotes &notes, const Key &key)
{
    const auto note = notes.find(key);
    return note ? note->text : QStringLiteral("<none>");
}

// "Item 1(row 2): Note 1(field 1) Note 2(field 4) | ..." with "*" on the selected note.
QString describe(const CellNotes::Outline &outline)
{
    QStringList items;
    // Walks items and their notes in outline order; the * goes only on the note whose item index
    // and note index match selectedItem and selectedNote, so a selection outside the lists marks
    // nothing.
    for (size_t i = 0; i < outline.items.size(); ++i) {
        const auto &item = outline.items[i];
        QString text = QStringLiteral("%1(row %2):").arg(item.caption).arg(item.rowId);
        for (size_t k = 0; k < item.notes.size(); ++k) {
            const auto &note = item.notes[k];
            const bool selected = static_cast<int>(i) == outline.selectedItem &&
                                  static_cast<int>(k) == outline.selectedNote;
            text += QStringLiteral(" %1%2(field %3)")
                        .arg(selected ? "*" : "", note.caption)
                        .arg(note.key.field);
            // A note filed under the wrong item fails here even when the joined string would look
            // right.
            EXPECT_EQ(note.key.rowId, item.rowId);
            EXPECT_EQ(note.key.resultSetId, item.resultSetId);
        }
        items.append(text);
    }
    return items.join(QStringLiteral(" | "));
}

TEST(CellNotes, SaveCellNoteCreatesChangesDeletesAndLeavesBlankCellsAlone)
{
    CellNotes notes;
    const Key cell{0, 7, 2};
    setCurrent(notes, cell);

    // Whitespace only and no note yet: there is nothing to delete, so the result is Unchanged and
    // lastNoteId is untouched.
    auto r = notes.saveCellNote(u" \n\t");
    EXPECT_EQ(r.outcome, Outcome::Unchanged);
    EXPECT_FALSE(r.lastNoteIdChanged);
    EXPECT_EQ(notes.count(), 0);

    // Leading spaces are kept and a final CR LF is appended, so " a" is stored as " a\r\n"; the
    // new note becomes lastNoteId.
    r = notes.saveCellNote(u" a");
    EXPECT_EQ(r.outcome, Outcome::Created);
    EXPECT_TRUE(r.lastNoteIdChanged);
    EXPECT_EQ(notes.lastNoteId(), r.noteId);
    EXPECT_EQ(storedText(notes, cell), " a\r\n");
    const qint64 firstId = r.noteId;

    // Each LF becomes CR LF and one more CR LF is appended: the two LFs in " ab\nc\n" give "
    // ab\r\nc\r\n", then the final "\r\n". The note keeps its ID, so lastNoteIdChanged stays
    // false.
    r = notes.saveCellNote(u" ab\nc\n");
    EXPECT_EQ(r.outcome, Outcome::Changed);
    EXPECT_EQ(r.noteId, firstId);
    EXPECT_FALSE(r.lastNoteIdChanged) << "same note: no mark to redraw";
    EXPECT_EQ(storedText(notes, cell), " ab\r\nc\r\n\r\n");
    EXPECT_EQ(notes.count(), 1);

    // Text that is blank after any mix of spaces, LF and CR LF deletes the note; noteId and
    // lastNoteId drop to -1, which counts as a change of the mark.
    r = notes.saveCellNote(u"  \n \r\n");
    EXPECT_EQ(r.outcome, Outcome::Deleted);
    EXPECT_EQ(r.noteId, -1);
    EXPECT_TRUE(r.lastNoteIdChanged);
    EXPECT_EQ(notes.lastNoteId(), -1);
    EXPECT_EQ(notes.count(), 0);

    // Saving on the same cell after the delete is a new creation with a new ID, not a revival of
    // firstId.
    r = notes.saveCellNote(u"again");
    EXPECT_EQ(r.outcome, Outcome::Created);
    EXPECT_GT(r.noteId, firstId) << "IDs are not reused";
    EXPECT_TRUE(r.lastNoteIdChanged);
}

TEST(CellNotes, ChangesAreCountedAgainstTheNotesAtTheMark)
{
    const Key a{0, 1, 0};
    const Key b{0, 2, 1};
    const Key c{1, 1, 0};
    // Each case starts from a fresh store holding a and b, with the mark set after them.
    // changedSinceMark compares the notes against those at the mark rather than counting edits, so
    // edits that return to the marked state read as unchanged.
    const struct {
        const char *label;
        std::function<void(CellNotes &)> edit;
        bool changed;
    } cases[] = {
        {"nothing", [](CellNotes &) {}, false},
        {"text changed", [&](CellNotes &n) { n.store(a, u"A2\r\n"); }, true},
        {"changed and back",
         [&](CellNotes &n) {
             n.store(a, u"A2\r\n");
             n.store(a, u"A\r\n");
         },
         false},
        {"removed", [&](CellNotes &n) { n.store(b, u" "); }, true},
        {"added", [&](CellNotes &n) { n.store(c, u"C\r\n"); }, true},
        {"added and removed",
         [&](CellNotes &n) {
             n.store(c, u"C\r\n");
             // Storing empty text removes the note just as a blank editor save does, so c is gone
             // again.
             n.store(c, u"");
         },
         false},
        // Same count, other keys: one note moved to another cell.
        {"moved",
         [&](CellNotes &n) {
             n.store(b, u"");
             n.store(c, u"B\r\n");
         },
         true},
    };
    for (const auto &tc : cases) {
        CellNotes notes;
        notes.store(a, u"A\r\n");
        notes.store(b, u"B\r\n");
        // Before any markUnchanged, existing notes count as changes; the mark is set only after
        // the initial stores so each case is measured from a and b.
        EXPECT_TRUE(notes.changedSinceMark()) << "notes typed into a new window count";
        notes.markUnchanged();
        tc.edit(notes);
        EXPECT_EQ(notes.changedSinceMark(), tc.changed) << tc.label;
    }
}

TEST(CellNotes, NothingIsSavedUnderAGuardOrWithoutACurrentCell)
{
    struct Case {
        const char *name;
        Key current;
        std::function<CellNotes::SaveResult(CellNotes &)> save;
    };
    // Used by the three cases where one part of the current key is -1; no guard is set there, so
    // only the missing cell blocks the save.
    const auto plain = [](CellNotes &n) { return n.saveCellNote(u"text"); };
    const Case cases[] = {
        {"package loading",
         {0, 1, 1},
         [](CellNotes &n) {
             n.setPackageLoading(true);
             return n.saveCellNote(u"text");
         }},
        {"loading a note into the editor",
         {0, 1, 1},
         [](CellNotes &n) {
             // The guard object keeps isLoadingNote set while it lives, and a save made meanwhile
             // is Skipped even though the cell {0,1,1} is complete.
             const auto scope = n.loadingNoteScope();
             return n.saveCellNote(u"text");
         }},
        {"no data set (messages tab)", {-1, 1, 1}, plain},
        {"no row (empty data set)", {0, -1, 1}, plain},
        {"no column", {0, 1, -1}, plain},
    };
    for (const Case &c : cases) {
        CellNotes notes;
        setCurrent(notes, c.current);
        const auto r = c.save(notes);
        EXPECT_EQ(r.outcome, Outcome::Skipped) << c.name;
        EXPECT_FALSE(r.lastNoteIdChanged) << c.name;
        EXPECT_EQ(notes.count(), 0) << c.name;
    }

    CellNotes notes;
    setCurrent(notes, {0, 1, 1});
    {
        const auto scope = notes.loadingNoteScope();
    }
    EXPECT_FALSE(notes.isLoadingNote()) << "the guard ends with its scope";
    EXPECT_EQ(notes.saveCellNote(u"text").outcome, Outcome::Created);
}

TEST(CellNotes, LoadCellNoteBindsTheEditorToTheNote)
{
    CellNotes notes;
    const Key cell{1, 4, 0};
    // store returns the new note's ID; a second note on the next row checks that loading picks the
    // exact key.
    const qint64 id = notes.store(cell, u"line 1\r\nline 2\r\n").noteId;
    notes.store({1, 5, 0}, u"other\r\n");

    setCurrent(notes, cell);
    // Loading turns stored CR LF into LF, drops the final line break for the editor and makes the
    // loaded note lastNoteId.
    auto loaded = notes.loadCellNote();
    EXPECT_TRUE(loaded.loaded);
    EXPECT_TRUE(loaded.found);
    EXPECT_EQ(loaded.editorText, "line 1\nline 2");
    EXPECT_EQ(notes.lastNoteId(), id);

    // Emptying the loaded note at once must still report the mark as gone.
    const auto deleted = notes.saveCellNote(u"");
    EXPECT_EQ(deleted.outcome, Outcome::Deleted);
    EXPECT_TRUE(deleted.lastNoteIdChanged);

    setCurrent(notes, {1, 5, 0});
    EXPECT_TRUE(notes.loadCellNote().found);
    // A current cell with no note loads with found false, empty editor text and lastNoteId cleared
    // to -1.
    setCurrent(notes, {1, 6, 0});
    loaded = notes.loadCellNote();
    EXPECT_TRUE(loaded.loaded);
    EXPECT_FALSE(loaded.found);
    EXPECT_TRUE(loaded.editorText.isEmpty());
    EXPECT_EQ(notes.lastNoteId(), -1);

    // With package loading on, or with no data set, loadCellNote reports loaded false, unlike the
    // missing-note case where loaded is true.
    notes.setPackageLoading(true);
    setCurrent(notes, {1, 5, 0});
    EXPECT_FALSE(notes.loadCellNote().loaded);
    notes.setPackageLoading(false);
    setCurrent(notes, {-1, 5, 0});
    EXPECT_FALSE(notes.loadCellNote().loaded);
}

TEST(CellNotes, KeysAreDataSetRowIdentifierAndField)
{
    CellNotes notes;
    // The keys differ in one part at a time, plus one large row identifier, so mixing up any two
    // parts would show as a wrong hint.
    const Key keys[] = {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {0, 2, 0}, {0, 100000, 3}};
    for (const Key &key : keys)
        notes.store(
            key, QStringLiteral("%1/%2/%3\r\n").arg(key.resultSetId).arg(key.rowId).arg(key.field));
    // Removing a note from the middle of the table must not shift the others' keys.
    notes.store({1, 1, 0}, u"");

    // Four of five remain after {1,1,0} is blanked; hint gives the text without its final CR LF,
    // and an empty string for a key with no note.
    EXPECT_EQ(notes.count(), 4);
    EXPECT_EQ(notes.hint({0, 1, 0}), "0/1/0");
    EXPECT_EQ(notes.hint({0, 1, 1}), "0/1/1");
    EXPECT_EQ(notes.hint({0, 2, 0}), "0/2/0");
    EXPECT_EQ(notes.hint({0, 100000, 3}), "0/100000/3");
    EXPECT_EQ(notes.hint({1, 1, 0}), "");
    EXPECT_EQ(notes.hint({0, 3, 0}), "");

    // memNotes is the backing table with five fields; column 1 holds the result set, 2 the row
    // identifier, 3 the field and 4 the text, and each row must agree with find.
    const MemoryTable &table = notes.memNotes();
    ASSERT_EQ(table.fieldCount(), 5);
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        const Key key{int(table.intValue(row, 1)), table.intValue(row, 2),
                      int(table.intValue(row, 3))};
        EXPECT_EQ(table.textValue(row, 4), storedText(notes, key)) << row;
    }

    // currentHint takes the data set from the current cell but row and field from its two
    // arguments, ignoring the current 5 and 5.
    setCurrent(notes, {0, 5, 5});
    EXPECT_EQ(notes.currentHint(1, 1), "0/1/1");
    setCurrent(notes, {-1, 5, 5});
    EXPECT_EQ(notes.currentHint(1, 1), "");
}

TEST(CellNotes, HintIsTheNoteWithoutItsFinalLineBreak)
{
    CellNotes notes;
    // hint removes one final CR LF and turns the remaining ones into LF, so "two breaks\r\n\r\n"
    // gives "two breaks\n".
    notes.store({0, 1, 0}, u"first\r\nsecond\r\n");
    notes.store({0, 2, 0}, u"written elsewhere"); // no final CR LF: nothing is chopped
    notes.store({0, 3, 0}, u"two breaks\r\n\r\n");
    EXPECT_EQ(notes.hint({0, 1, 0}), "first\nsecond");
    EXPECT_EQ(notes.hint({0, 2, 0}), "written elsewhere");
    EXPECT_EQ(notes.hint({0, 3, 0}), "two breaks\n");
}

TEST(CellNotes, OutlineNumbersRowsByIdentifierAndNotesByField)
{
    CellNotes notes;
    // Keys are stored out of order across three data sets; the outline shows only the current data
    // set, grouped into items by row identifier and into notes by field, both ascending, with
    // captions numbered from 1.
    const Key keys[] = {{0, 9, 3}, {0, 2, 1}, {1, 5, 0}, {0, 9, 0},
                        {0, 2, 4}, {0, 4, 2}, {2, 1, 0}};
    for (const Key &key : keys)
        notes.store(key, u"n\r\n");

    // The current cell {0,9,3} is the second note of the third item, so only that note carries *.
    setCurrent(notes, {0, 9, 3});
    EXPECT_EQ(describe(notes.outline()), "Item 1(row 2): Note 1(field 1) Note 2(field 4) | "
                                         "Item 2(row 4): Note 1(field 2) | "
                                         "Item 3(row 9): Note 1(field 0) *Note 2(field 3)");

    // Data set 1 has a note on row 5 field 0, but the current field 1 has none, so no note is
    // selected.
    setCurrent(notes, {1, 5, 1});
    EXPECT_EQ(describe(notes.outline()), "Item 1(row 5): Note 1(field 0)") << "no selection";

    // Removing row 4's only note removes its item, and row 9 is renumbered Item 2.
    notes.store({0, 4, 2}, u"");
    setCurrent(notes, {0, 2, 1});
    EXPECT_EQ(describe(notes.outline()), "Item 1(row 2): *Note 1(field 1) Note 2(field 4) | "
                                         "Item 2(row 9): Note 1(field 0) Note 2(field 3)");

    // No data set, or a data set without notes, gives an empty outline.
    setCurrent(notes, {-1, 2, 1});
    EXPECT_TRUE(notes.outline().items.empty());
    setCurrent(notes, {3, 2, 1});
    EXPECT_TRUE(notes.outline().items.empty());

    // notesOf(0) lists data set 0 in the same row-then-field order: after the removal, row 2 field
    // 1 comes first and row 9 field 3 last.
    const auto ofZero = notes.notesOf(0);
    ASSERT_EQ(ofZero.size(), 4u);
    EXPECT_EQ(ofZero.front().key, (Key{0, 2, 1}));
    EXPECT_EQ(ofZero.back().key, (Key{0, 9, 3}));
}

TEST(CellNotes, NotesAreCutAt1024CodeUnitsWithoutSplittingASurrogatePair)
{
    // This character lies outside the Basic Multilingual Plane, so it takes two UTF-16 code units,
    // and a cut must not keep only one of them.
    const QString emoji = QString::fromUtf16(u"\U0001F600");
    struct Case {
        const char *name;
        QString editorText;
        QString stored;
    };
    // The limit applies after CR LF conversion. 1022 b plus CR LF is exactly 1024 and kept whole,
    // while 1021 c, CR LF and d also make 1024, leaving no room for the final break. 1023 a plus a
    // pair would need 1025, so the pair goes; 1022 a plus the pair fills 1024, so z and the final
    // break are cut.
    const Case cases[] = {
        {"1500 single-byte characters", QString(1500, u'x'), QString(1024, u'x')},
        {"pair across the cut", QString(1023, u'a') + emoji, QString(1023, u'a')},
        {"pair ending at the cut", QString(1022, u'a') + emoji + "z", QString(1022, u'a') + emoji},
        {"fits with its line break", QString(1022, u'b'), QString(1022, u'b') + "\r\n"},
        {"one line too many", QString(1021, u'c') + "\nd", QString(1021, u'c') + "\r\nd"},
        {"other scripts kept", QString::fromUtf16(u"Grüße, Ж, €, \u00A0, 漢字 ") + emoji,
         QString::fromUtf16(u"Grüße, Ж, €, \u00A0, 漢字 ") + emoji + "\r\n"},
    };
    for (const Case &c : cases) {
        CellNotes notes;
        setCurrent(notes, {0, 1, 0});
        notes.saveCellNote(c.editorText);
        const QString stored = storedText(notes, {0, 1, 0});
        EXPECT_EQ(stored, c.stored) << c.name;
        EXPECT_LE(stored.size(), CellNotes::kMaxNoteLength) << c.name;
    }
}

// Builds a package notes table whose fields come in a different order and letter case from
// memNotes, with ID left unset. It holds two rows for one cell, a blank note and a 2000-unit note,
// so loading must find fields by name and apply the editing rules.
MemoryTable packageNotesTable()
{
    MemoryTable t;
    t.setFields({
        FieldDef::of("Notes", FieldType::Memo),
        FieldDef::of("colindex", FieldType::Integer),
        FieldDef::of("ID", FieldType::AutoInc),
        FieldDef::of("ROWINDEX", FieldType::Integer),
        FieldDef::of("resultsetid", FieldType::Integer),
    });
    // Column numbers follow the field list above: 0 text, 1 colindex, 3 ROWINDEX, 4 resultsetid.
    const auto add = [&t](const QString &text, qint64 col, qint64 row, qint64 set) {
        const qsizetype r = t.appendRow();
        t.setText(r, 0, text);
        t.setInt(r, 1, col);
        t.setInt(r, 3, row);
        t.setInt(r, 4, set);
    };
    add("first\r\n", 2, 7, 0);
    add("second\r\n", 0, 3, 1);
    add("duplicate of first\r\n", 2, 7, 0);
    add(" \r\n", 1, 1, 0);
    add(QString(2000, u'y'), 4, 8, 0);
    return t;
}

TEST(CellNotes, LoadsAPackageNotesTableByFieldName)
{
    CellNotes notes;
    notes.store({5, 1, 1}, u"kept\r\n");
    QString error;
    ASSERT_TRUE(notes.loadPackageNotes(packageNotesTable(), &error)) << error.toStdString();

    // The duplicate and the blank row are dropped, the long note is cut to 1024 units, and the
    // note stored before loading stays, so loading adds to the store rather than replacing it.
    EXPECT_EQ(notes.count(), 4);
    EXPECT_EQ(storedText(notes, {0, 7, 2}), "first\r\n") << "the first of two on one cell";
    EXPECT_EQ(storedText(notes, {1, 3, 0}), "second\r\n");
    EXPECT_EQ(storedText(notes, {0, 8, 4}), QString(1024, u'y'));
    EXPECT_FALSE(notes.find({0, 1, 1})) << "blank notes are not loaded";
    EXPECT_EQ(storedText(notes, {5, 1, 1}), "kept\r\n");
}

TEST(CellNotes, APackageNotesTableWithoutAKeyFieldIsRefused)
{
    // Without a row index field no key can be built, so the load fails with an error naming
    // rowindex and adds nothing.
    MemoryTable t;
    t.setFields({FieldDef::of("resultsetid", FieldType::Integer),
                 FieldDef::of("colindex", FieldType::Integer),
                 FieldDef::of("notes", FieldType::String, 1024)});
    t.appendRow();
    t.setText(0, 2, u"orphan");
    CellNotes notes;
    QString error;
    EXPECT_FALSE(notes.loadPackageNotes(t, &error));
    EXPECT_TRUE(error.contains("rowindex")) << error.toStdString();
    EXPECT_EQ(notes.count(), 0);
}

TEST(CellNotes, NotesSurviveThePackageRecordStream)
{
    const QString text = QString::fromUtf16(u"Zeile 1 ü\u00A0\U0001F600\r\n漢字\r\n");
    CellNotes written;
    written.store({0, 12, 3}, text);
    written.store({1, 2, 0}, u"plain\r\n");

    MemoryTable read;
    // Writes memNotes in the package record format and reads it into a new table; the text mixes
    // accented letters, a no-break space, a surrogate pair, CJK and CR LF, and all must come back
    // unchanged.
    const auto result = RecordStream::read(RecordStream::write(written.memNotes()), read);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    CellNotes loaded;
    ASSERT_TRUE(loaded.loadPackageNotes(read));
    EXPECT_EQ(storedText(loaded, {0, 12, 3}), text);
    EXPECT_EQ(storedText(loaded, {1, 2, 0}), "plain\r\n");
}

} // namespace
} // namespace rowcrate

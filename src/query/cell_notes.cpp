/*
 * Keeps one window's cell notes in a MemoryTable plus an ordered map from Key to table row, which
 * appendNote() and removeNote() keep in step. The map's key order (data set, row identifier,
 * field) is what notesOf() and buildOutline() rely on for grouping. saveCellNote() and
 * loadCellNote() convert between editor text and the stored CR LF form and track m_lastNoteId,
 * gated by the loading flags and the current cell. markUnchanged() takes a snapshot of the texts
 * that changedSinceMark() compares against.
 */
#include "query/cell_notes.h"

#include <QCoreApplication>

#include <limits>

namespace rowcrate
{

namespace
{

const QString kCrLf = QStringLiteral("\r\n");

// Breaks counted by noteFromEditorText(): LF, CR and the Unicode line and paragraph separators.
bool isBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

CellNotes::CellNotes()
{
    // Field order must match the Column enum, since rows are addressed by those indices and a
    // missing source field is named as ColResultSetId + i.
    m_table.setFields({
        FieldDef::of(QStringLiteral("ID"), FieldType::AutoInc),
        FieldDef::of(QStringLiteral("resultsetid"), FieldType::Integer),
        FieldDef::of(QStringLiteral("rowindex"), FieldType::Integer),
        FieldDef::of(QStringLiteral("colindex"), FieldType::Integer),
        FieldDef::of(QStringLiteral("notes"), FieldType::String, kMaxNoteLength),
    });
}

bool CellNotes::loadPackageNotes(const MemoryTable &source, QString *error)
{
    // Listed in Column order from ColResultSetId, so index i corresponds to table field
    // ColResultSetId + i.
    const int cols[] = {
        source.fieldIndex(u"resultsetid"),
        source.fieldIndex(u"rowindex"),
        source.fieldIndex(u"colindex"),
        source.fieldIndex(u"notes"),
    };
    // All four are checked before any row is appended, so a failure adds nothing.
    for (int i = 0; i < 4; ++i) {
        if (cols[i] >= 0)
            continue;
        if (error)
            *error = QCoreApplication::translate("CellNotes", "The notes table has no field %1.")
                         .arg(m_table.field(ColResultSetId + i).name);
        return false;
    }
    for (qsizetype row = 0; row < source.rowCount(); ++row) {
        const Key key{static_cast<int>(source.value(row, cols[0]).toLongLong()),
                      source.value(row, cols[1]).toLongLong(),
                      static_cast<int>(source.value(row, cols[2]).toLongLong())};
        const QString text = cutNote(source.displayText(row, cols[3]));
        // The first of several notes on one cell is the one the cell has always shown.
        if (isBlank(text) || m_rowOf.contains(key))
            continue;
        appendNote(key, text);
    }
    return true;
}

std::optional<CellNotes::Note> CellNotes::find(const Key &key) const
{
    const auto it = m_rowOf.find(key);
    if (it == m_rowOf.end())
        return std::nullopt;
    return noteAt(it->second);
}

QString CellNotes::hint(const Key &key) const
{
    const auto it = m_rowOf.find(key);
    if (it == m_rowOf.end())
        return {};
    // Stored form converted for display: e.g. "a\r\nb\r\n" becomes "a\nb".
    return editorTextFromNote(m_table.textValue(it->second, ColNotes));
}

std::vector<CellNotes::Note> CellNotes::notesOf(int resultSetId) const
{
    constexpr auto kMinRow = std::numeric_limits<qint64>::min();
    constexpr auto kMinField = std::numeric_limits<int>::min();
    std::vector<Note> notes;
    // Keys compare by data set, then row identifier, then field, so the lowest row and field start
    // at the set's first note, and the loop stops at the first key of another set.
    for (auto it = m_rowOf.lower_bound(Key{resultSetId, kMinRow, kMinField});
         it != m_rowOf.end() && it->first.resultSetId == resultSetId; ++it)
        notes.push_back(noteAt(it->second));
    return notes;
}

// No note and blank text does nothing; no note creates one; blank text deletes; otherwise the text
// replaces the old one and is reported as Changed even when equal.
CellNotes::SaveResult CellNotes::store(const Key &key, QStringView noteText)
{
    const bool blank = isBlank(noteText);
    const auto it = m_rowOf.find(key);
    if (it == m_rowOf.end()) {
        if (blank)
            return {SaveOutcome::Unchanged, -1, false};
        const qsizetype row = appendNote(key, cutNote(noteText));
        return {SaveOutcome::Created, m_table.intValue(row, ColId), false};
    }
    if (blank) {
        removeNote(it);
        return {SaveOutcome::Deleted, -1, false};
    }
    m_table.setText(it->second, ColNotes, cutNote(noteText));
    return {SaveOutcome::Changed, m_table.intValue(it->second, ColId), false};
}

void CellNotes::markUnchanged()
{
    m_marked.clear();
    for (const auto &[key, row] : m_rowOf)
        m_marked.emplace(key, m_table.textValue(row, ColNotes).toString());
}

bool CellNotes::changedSinceMark() const
{
    // Both maps are ordered by Key, so after the size check they are walked in step, pair by pair;
    // equal sizes also keep marked from passing its end.
    if (m_rowOf.size() != m_marked.size())
        return true;
    auto marked = m_marked.begin();
    for (const auto &[key, row] : m_rowOf) {
        if (marked->first != key || marked->second != m_table.textValue(row, ColNotes))
            return true;
        ++marked;
    }
    return false;
}

bool CellNotes::hasCurrentCell() const
{
    return m_current.resultSetId >= 0 && m_current.rowId >= 0 && m_current.field >= 0;
}

CellNotes::SaveResult CellNotes::saveCellNote(QStringView editorText)
{
    // A cell-less state (empty data set, no selected column) must not gain a note that names
    // no cell: it would travel into packages as garbage.
    if (m_packageLoading || m_loadingNote || !hasCurrentCell())
        return {};
    SaveResult result = store(m_current, noteFromEditorText(editorText));
    // The flag is set when the resulting ID differs from the bound one; e.g. bound to note 7 with
    // the editor emptied, the note is Deleted, -1 differs from 7, so m_lastNoteId becomes -1.
    // Unchanged leaves the binding alone.
    if (result.outcome == SaveOutcome::Unchanged || result.noteId == m_lastNoteId)
        return result;
    m_lastNoteId = result.noteId;
    result.lastNoteIdChanged = true;
    return result;
}

CellNotes::LoadResult CellNotes::loadCellNote()
{
    // Only a current data set is required here, not a full current cell.
    if (m_packageLoading || m_current.resultSetId < 0)
        return {};
    const auto note = find(m_current);
    if (!note) {
        m_lastNoteId = -1;
        // Loaded but not found: the editor is unbound and shows nothing.
        return {true, false, {}};
    }
    // Bound to the editor, so emptying the editor right away is seen as a change of note.
    m_lastNoteId = note->id;
    return {true, true, editorTextFromNote(note->text)};
}

QString CellNotes::currentHint(qint64 rowId, int field) const
{
    if (m_current.resultSetId < 0)
        return {};
    return hint(Key{m_current.resultSetId, rowId, field});
}

CellNotes::Outline CellNotes::outline() const
{
    if (m_current.resultSetId < 0)
        return {};
    return buildOutline(notesOf(m_current.resultSetId), m_current.rowId, m_current.field);
}

CellNotes::Outline CellNotes::buildOutline(const std::vector<Note> &notes, qint64 currentRowId,
                                           int currentColumn)
{
    Outline outline;
    for (const Note &note : notes) {
        // A new item starts whenever the row identifier differs from the previous note's. E.g.
        // notes at (row 5, field 1), (5, 3) and (9, 0), with current row 9 and field 0, give Item
        // 1 with Notes 1 and 2 and Item 2 with Note 1, selecting item 1, note 0.
        if (outline.items.empty() || outline.items.back().rowId != note.key.rowId) {
            OutlineItem item;
            item.caption =
                QCoreApplication::translate("CellNotes", "Item %1").arg(outline.items.size() + 1);
            item.resultSetId = note.key.resultSetId;
            item.rowId = note.key.rowId;
            outline.items.push_back(std::move(item));
        }
        OutlineItem &item = outline.items.back();
        item.notes.push_back(
            {QCoreApplication::translate("CellNotes", "Note %1").arg(item.notes.size() + 1),
             note.key});
        if (note.key.rowId == currentRowId && note.key.field == currentColumn) {
            outline.selectedItem = static_cast<int>(outline.items.size()) - 1;
            outline.selectedNote = static_cast<int>(item.notes.size()) - 1;
        }
    }
    return outline;
}

bool CellNotes::isBlank(QStringView text)
{
    for (const QChar c : text) {
        // Empty text counts as blank, since the loop never runs.
        if (!c.isSpace() && c.category() != QChar::Other_Control)
            return false;
    }
    return true;
}

QString CellNotes::noteFromEditorText(QStringView editorText)
{
    if (editorText.isEmpty())
        return {};
    QString note;
    note.reserve(editorText.size() + 2);
    // Each break becomes one CR LF, a CR LF pair counting once, and a final CR LF is added after
    // the loop: "a\nb" becomes "a\r\nb\r\n" and "a\n" becomes "a\r\n\r\n".
    for (qsizetype i = 0; i < editorText.size(); ++i) {
        const QChar c = editorText[i];
        if (!isBreak(c)) {
            note.append(c);
            continue;
        }
        if (c == u'\r' && i + 1 < editorText.size() && editorText[i + 1] == u'\n')
            ++i;
        note.append(kCrLf);
        // Stops early once past the limit; cutNote() then trims to kMaxNoteLength.
        if (note.size() > kMaxNoteLength)
            break;
    }
    note.append(kCrLf);
    return cutNote(note);
}

QString CellNotes::editorTextFromNote(QStringView note)
{
    // Only one trailing CR LF is dropped; any other CR, paired or lone, becomes LF below.
    if (note.endsWith(kCrLf))
        note.chop(2);
    QString text = note.toString();
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString CellNotes::cutNote(QStringView text)
{
    if (text.size() <= kMaxNoteLength)
        return text.toString();
    qsizetype length = kMaxNoteLength;
    // A high surrogate as the last kept unit would lose its low half, so the note keeps 1023 units
    // instead of 1024.
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.first(length).toString();
}

CellNotes::Note CellNotes::noteAt(qsizetype row) const
{
    return Note{m_table.intValue(row, ColId),
                Key{static_cast<int>(m_table.intValue(row, ColResultSetId)),
                    m_table.intValue(row, ColRowIndex),
                    static_cast<int>(m_table.intValue(row, ColColIndex))},
                m_table.textValue(row, ColNotes).toString()};
}

// The key must not be present yet: map emplace keeps an existing entry, which would leave the new
// table row unreachable, so callers check first.
qsizetype CellNotes::appendNote(const Key &key, QStringView text)
{
    const qsizetype row = m_table.appendRow();
    m_table.setInt(row, ColResultSetId, key.resultSetId);
    m_table.setInt(row, ColRowIndex, key.rowId);
    m_table.setInt(row, ColColIndex, key.field);
    m_table.setText(row, ColNotes, text);
    m_rowOf.emplace(key, row);
    return row;
}

void CellNotes::removeNote(std::map<Key, qsizetype>::iterator it)
{
    const qsizetype removed = it->second;
    m_rowOf.erase(it);
    m_table.removeRow(removed);
    // Row numbers above the removed one are lowered to follow the table rows moving up; e.g. with
    // rows 0, 1 and 2, removing 1 makes the note at 2 point to 1.
    for (auto &entry : m_rowOf) {
        if (entry.second > removed)
            --entry.second;
    }
}

} // namespace rowcrate

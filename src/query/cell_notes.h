#pragma once

#include "core/memory_table.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <map>
#include <optional>
#include <vector>

namespace rowcrate
{

/// The cell notes of one query window and the note state of the cell being edited.
///
/// Notes live in memNotes (ID AutoInc, resultsetid, rowindex, colindex Integer, notes String
/// 1024), at most one per key: the data set's tab index, the row identifier (the row's
/// SQLROWSUNIQUEIDENTIFIER value, never its display position) and the field index. A stored note
/// is the editor's lines, each followed by CR LF; it is never blank and never longer than
/// kMaxNoteLength UTF-16 code units (longer text is cut, never inside a surrogate pair). Any
/// Unicode text is kept.
///
/// The current cell (data-set index, row identifier, column) is whatever the caller last set;
/// -1 means none. saveCellNote() writes the editor's text under it, loadCellNote() reads it.
/// Nothing is saved or loaded while a package loads, and nothing is saved while a note is being
/// loaded into the editor or when no cell is current. GUI-free: callers act on the results.
class CellNotes
{
  public:
    static constexpr int kMaxNoteLength = 1024;

    struct Key {
        int resultSetId = -1;
        qint64 rowId = -1;
        int field = -1;

        auto operator<=>(const Key &) const = default;
    };

    struct Note {
        qint64 id = -1;
        Key key;
        QString text; ///< stored form: lines each followed by CR LF
    };

    enum class SaveOutcome {
        Skipped,   ///< no current cell, a package is loading or a note is being loaded
        Unchanged, ///< no note and a blank editor
        Created,
        Changed,
        Deleted,
    };

    struct SaveResult {
        SaveOutcome outcome = SaveOutcome::Skipped;
        qint64 noteId = -1; ///< the note's ID; -1 when deleted or none
        /// The note bound to the editor changed: the cell's mark and the outline need redrawing.
        bool lastNoteIdChanged = false;
    };

    struct LoadResult {
        bool loaded = false; ///< false: skipped (no data set, or a package is loading)
        bool found = false;
        QString editorText; ///< what the editor shows; empty when no note was found
    };

    struct OutlineNote {
        QString caption; ///< "Note %1"
        Key key;         ///< where a click on it jumps to
    };

    struct OutlineItem {
        QString caption; ///< "Item %1"
        int resultSetId = -1;
        qint64 rowId = -1;
        std::vector<OutlineNote> notes; ///< never empty, ascending field
    };

    /// Items by ascending row identifier; the selection is the current cell's note, if any.
    struct Outline {
        std::vector<OutlineItem> items;
        int selectedItem = -1;
        int selectedNote = -1;
    };

    /// Sets a flag for its lifetime, clearing it also when an exception passes.
    class FlagScope
    {
      public:
        explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
        ~FlagScope() { m_flag = false; }
        FlagScope(const FlagScope &) = delete;
        FlagScope &operator=(const FlagScope &) = delete;

      private:
        bool &m_flag;
    };

    CellNotes();

    // The table.
    /// For the package writer; changed only through this class.
    const MemoryTable &memNotes() const { return m_table; }
    qsizetype count() const { return m_table.rowCount(); }
    /// Appends the rows of a package's notes table, its fields matched by name ignoring case and
    /// in any order. Rows with a blank note or a key already present are skipped, long notes
    /// cut. Fails, adding nothing, when resultsetid, rowindex, colindex or notes is missing.
    bool loadPackageNotes(const MemoryTable &source, QString *error = nullptr);
    std::optional<Note> find(const Key &key) const;
    /// The text a grid shows as the cell's hint; empty when the cell has no note.
    QString hint(const Key &key) const;
    /// The notes of one data set by ascending row identifier, then field.
    std::vector<Note> notesOf(int resultSetId) const;
    /// Writes a note at a key, in stored form: created, changed, deleted when blank, or nothing.
    /// noteId is the record's ID afterwards; lastNoteIdChanged stays false (no editor involved).
    SaveResult store(const Key &key, QStringView noteText);

    /// Remembers every note as it is now (after a package load).
    void markUnchanged();
    /// Some note was created, changed or removed since markUnchanged() (or since creation);
    /// a note changed back to its remembered text counts as unchanged.
    bool changedSinceMark() const;

    // The note state of the cell being edited.
    int currentDataSetIndex() const { return m_current.resultSetId; }
    qint64 currentRowId() const { return m_current.rowId; }
    int currentColumn() const { return m_current.field; }
    void setCurrentDataSetIndex(int index) { m_current.resultSetId = index; }
    void setCurrentRowId(qint64 rowId) { m_current.rowId = rowId; }
    void setCurrentColumn(int field) { m_current.field = field; }
    /// A data set is current and its current row and column exist.
    bool hasCurrentCell() const;
    /// ID of the note last written from or loaded into the editor, -1 when none.
    qint64 lastNoteId() const { return m_lastNoteId; }

    bool isPackageLoading() const { return m_packageLoading; }
    void setPackageLoading(bool loading) { m_packageLoading = loading; }
    /// Set while a note is put into the editor, so the editor's change is not saved back.
    [[nodiscard]] FlagScope loadingNoteScope() { return FlagScope(m_loadingNote); }
    bool isLoadingNote() const { return m_loadingNote; }
    /// Set while jumping to a note from the outline, so the outline is not rebuilt under it.
    [[nodiscard]] FlagScope navigatingScope() { return FlagScope(m_navigating); }
    bool isNavigating() const { return m_navigating; }

    /// Stores the editor's text (lines separated by LF) as the current cell's note.
    SaveResult saveCellNote(QStringView editorText);
    /// The current cell's note for the editor; binds the editor to it (lastNoteId).
    LoadResult loadCellNote();
    /// The hint of a cell of the current data set; empty when none is current.
    QString currentHint(qint64 rowId, int field) const;
    /// The outline of the current data set; empty when none is current.
    Outline outline() const;

    /// Numbers rows "Item 1", "Item 2", ... and their notes "Note 1", "Note 2", ...; the notes
    /// must come in key order (as notesOf() gives them).
    static Outline buildOutline(const std::vector<Note> &notes, qint64 currentRowId,
                                int currentColumn);

    // Text forms.
    /// Nothing but white space and control characters.
    static bool isBlank(QStringView text);
    /// The editor's lines, each followed by CR LF, cut to kMaxNoteLength.
    static QString noteFromEditorText(QStringView editorText);
    /// A stored note as editor text: its final CR LF dropped, line breaks as LF.
    static QString editorTextFromNote(QStringView note);
    /// At most kMaxNoteLength code units, one less when the cut would split a surrogate pair.
    static QString cutNote(QStringView text);

  private:
    enum Column { ColId = 0, ColResultSetId, ColRowIndex, ColColIndex, ColNotes };

    Note noteAt(qsizetype row) const;
    qsizetype appendNote(const Key &key, QStringView text);
    void removeNote(std::map<Key, qsizetype>::iterator it);

    MemoryTable m_table;
    std::map<Key, qsizetype> m_rowOf; ///< key -> physical row of m_table
    std::map<Key, QString> m_marked;  ///< the notes at markUnchanged()
    Key m_current;
    qint64 m_lastNoteId = -1;
    bool m_packageLoading = false;
    bool m_loadingNote = false;
    bool m_navigating = false;
};

} // namespace rowcrate

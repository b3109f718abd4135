#pragma once

#include <QString>

#include <unordered_map>
#include <vector>

namespace rowcrate
{

class MemoryTable;

/**
 * The notes an export can carry beside the rows: the data set's notes and its cell notes, each
 * cell named by its row identifier (the row's SQLROWSUNIQUEIDENTIFIER value) and field index.
 * Texts are as the notes editor shows them: lines separated by LF, no final line break.
 *
 * Writers look notes up through a Lookup bound to the table they write; notes of fields that
 * are not exported and of rows that are not written simply do not appear.
 */
class ExportNotes
{
  public:
    struct CellNote {
        int field = -1;
        QString text;
    };

    void setDataSetNotes(const QString &text) { m_dataSetNotes = text; }
    /// The data set's notes; empty when they hold nothing but white space.
    QString dataSetNotes() const;
    /// Adds the note of one cell (a blank text is ignored).
    void addCellNote(qint64 rowId, int field, const QString &text);
    qsizetype cellNoteCount() const { return m_count; }

    /// Cell notes of one table by physical row.
    class Lookup
    {
      public:
        Lookup(const ExportNotes *notes, const MemoryTable &table);
        /// Notes of a physical row by ascending field; null when the row has none.
        const std::vector<CellNote> *row(qsizetype physicalRow) const;
        /// The note of one cell; null when it has none.
        const QString *cell(qsizetype physicalRow, int field) const;
        /// The notes of a row's cells among `fields`, each as "field name: note", one after
        /// the other separated by LF; empty when there are none.
        QString rowText(qsizetype physicalRow, const std::vector<int> &fields) const;
        /// Whether any note is to be looked up at all.
        bool isEmpty() const { return m_idField < 0; }

      private:
        const ExportNotes *m_notes;
        const MemoryTable &m_table;
        int m_idField = -1;
    };

  private:
    QString m_dataSetNotes;
    std::unordered_map<qint64, std::vector<CellNote>> m_cells;
    qsizetype m_count = 0;
};

} // namespace rowcrate

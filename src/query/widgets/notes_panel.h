#pragma once

#include "query/cell_notes.h"

#include <QWidget>

class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace rowcrate
{

/// The body of a query window's "Notes" panel: the editor of the current cell's note
/// ("mmRowNotes") above, under a splitter, the page control "pgcNotesOutline" whose "Outline" tab
/// holds the tree "tvNotes" of the noted cells of the current data set.
///
/// Owns the window's CellNotes. The window tells it which cell is current; the panel loads that
/// cell's note into the editor, saves every edit at once, keeps the outline in step and asks the
/// window, through signals, to repaint a cell's mark, to jump to a note and to focus the grid.
/// It knows no results view. Cells are named by data-set tab index, row identifier and field
/// index, -1 for none.
class NotesPanel : public QWidget
{
    Q_OBJECT

  public:
    explicit NotesPanel(QWidget *parent = nullptr);

    CellNotes &cellNotes() { return m_notes; }
    const CellNotes &cellNotes() const { return m_notes; }
    QPlainTextEdit *editor() const { return m_editor; }
    QTreeWidget *outlineTree() const { return m_tree; }
    QTabWidget *outlinePages() const { return m_pages; }
    /// The splitter between editor and outline (store the layout when it moves).
    QSplitter *splitter() const { return m_splitter; }

    int outlineHeight() const;
    /// Gives the outline this height and the editor the rest.
    void setOutlineHeight(int height);

    /// The hint of a cell of the current data set: its note without the final line break, or
    /// empty. For the results grid's hint request.
    QString cellHint(qint64 rowId, int field) const;

    /// While set, notes are neither saved nor loaded.
    void setPackageLoading(bool loading);
    /// Adds the notes of a package (see CellNotes::loadPackageNotes) and rebuilds the outline.
    bool loadPackageNotes(const MemoryTable &table, QString *error = nullptr);

  public Q_SLOTS:
    /// The current cell changed: the data-set tab index (-1 when the active tab holds no results
    /// view), the row identifier and field index; hasCell is false when the data set has no current
    /// cell (no rows, no column). Loads that cell's note; a new data set rebuilds the outline.
    void setCurrentCell(int dataSetIndex, qint64 rowId, int field, bool hasCell);
    /// Shows the current cell's note in the editor without saving it back.
    void loadCellNote();
    /// Refills the outline for the current data set (not while jumping from it).
    void rebuildOutline();
    /// Focuses the grid when the editor has the focus, else the editor. grid may be null (no
    /// current results view): then the editor is focused unless it has the focus already.
    void toggleFocus(QWidget *grid);

  Q_SIGNALS:
    /// A note was created on or removed from this cell: repaint it (its mark changed).
    void cellHintChanged(int dataSetIndex, qint64 rowId, int field);
    /// The user picked a note in the outline: select this cell in the current results view.
    void jumpRequested(int dataSetIndex, qint64 rowId, int field);
    /// Ctrl+N in the editor: focus the current results view's grid.
    void gridFocusRequested();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void editorChanged();
    void outlineItemPicked(QTreeWidgetItem *item);
    void selectOutlineNote(const CellNotes::Key &key);
    QString editorText() const;

    CellNotes m_notes;
    QPlainTextEdit *m_editor = nullptr;
    QSplitter *m_splitter = nullptr;
    QTabWidget *m_pages = nullptr;
    QTreeWidget *m_tree = nullptr;
};

} // namespace rowcrate

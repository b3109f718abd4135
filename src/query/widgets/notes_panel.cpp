/*
 * Lays out a note editor above an outline tree in a splitter and keeps both in step with the
 * panel's CellNotes. setCurrentCell points CellNotes at a cell and loads its note into the editor.
 * Each editor change is saved at once unless CellNotes reports that a note is being loaded; a save
 * that creates or removes a note emits cellHintChanged and rebuilds the outline. Clicking or
 * activating an outline item emits jumpRequested inside CellNotes' navigating scope, during which
 * rebuildOutline leaves the tree alone. An event filter on the editor turns Ctrl+N into
 * gridFocusRequested.
 */
#include "query/widgets/notes_panel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace rowcrate
{

namespace
{

// Item data roles start at Qt::UserRole, clear of Qt's own roles; top items carry data set and
// row, note children also the field.
enum OutlineRole {
    DataSetRole = Qt::UserRole,
    RowIdRole,
    FieldRole,
};

bool isCtrlN(const QKeyEvent *key)
{
    // The keypad flag is ignored, but any other modifier such as Shift means it is not Ctrl+N.
    return key->key() == Qt::Key_N &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

NotesPanel::NotesPanel(QWidget *parent) : QWidget(parent)
{
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("mmRowNotes"));
    m_editor->installEventFilter(this);

    // Created without a parent; addTab below reparents it into the page control.
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("tvNotes"));
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcNotesOutline"));
    m_pages->addTab(m_tree, tr("Outline"));

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splNotesOutline"));
    m_splitter->addWidget(m_editor);
    m_splitter->addWidget(m_pages);
    // The editor takes all extra height when the panel grows; neither pane can be collapsed to
    // nothing.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(m_editor, &QPlainTextEdit::textChanged, this, &NotesPanel::editorChanged);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // Styles that activate on a single click report the click as an activation as well.
        if (!m_tree->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr,
                                        m_tree))
            outlineItemPicked(item);
    });
    connect(m_tree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { outlineItemPicked(item); });
}

int NotesPanel::outlineHeight() const
{
    const QList<int> sizes = m_splitter->sizes();
    // Index 1 is the outline; 0 when the splitter does not yet hold two sizes.
    return sizes.size() > 1 ? sizes[1] : 0;
}

void NotesPanel::setOutlineHeight(int height)
{
    // The editor gets whatever the handle and outline leave, at least 1 px: a 300 px splitter with
    // a 5 px handle and height 100 gives {195, 100}; height 400 gives {1, 400}.
    const int total = std::max(m_splitter->height() - m_splitter->handleWidth(), height + 1);
    m_splitter->setSizes({total - height, height});
}

QString NotesPanel::cellHint(qint64 rowId, int field) const
{
    return m_notes.currentHint(rowId, field);
}

void NotesPanel::setPackageLoading(bool loading)
{
    m_notes.setPackageLoading(loading);
}

bool NotesPanel::loadPackageNotes(const MemoryTable &table, QString *error)
{
    const bool ok = m_notes.loadPackageNotes(table, error);
    rebuildOutline();
    return ok;
}

void NotesPanel::setCurrentCell(int dataSetIndex, qint64 rowId, int field, bool hasCell)
{
    // Every edit was saved as it was typed, so the cell being left needs no save here.
    const bool cell = hasCell && dataSetIndex >= 0;
    // Compared before the index is stored; only a new data set changes the outline's content.
    const bool dataSetChanged = dataSetIndex != m_notes.currentDataSetIndex();
    m_notes.setCurrentDataSetIndex(dataSetIndex);
    // Without a cell, row and column are both -1.
    m_notes.setCurrentRowId(cell ? rowId : -1);
    m_notes.setCurrentColumn(cell ? field : -1);
    loadCellNote();
    if (dataSetChanged)
        rebuildOutline();
}

void NotesPanel::loadCellNote()
{
    const CellNotes::LoadResult note = m_notes.loadCellNote();
    if (!note.loaded)
        return;
    {
        // The scope marks the setPlainText as a load, so editorChanged does not save the loaded
        // text back; the braces end it before the outline is touched.
        const auto loading = m_notes.loadingNoteScope();
        m_editor->setPlainText(note.editorText);
    }
    if (note.found) {
        selectOutlineNote(
            {m_notes.currentDataSetIndex(), m_notes.currentRowId(), m_notes.currentColumn()});
        return;
    }
    // With no note on this cell no outline item stays current.
    m_tree->clearSelection();
    m_tree->setCurrentItem(nullptr);
}

void NotesPanel::rebuildOutline()
{
    // While a jump from the outline is being handled, the tree is left as it is, so the items that
    // raised the jump are not cleared under it.
    if (m_notes.isNavigating())
        return;
    const CellNotes::Outline outline = m_notes.outline();
    // Repainting stays off while the tree is refilled; the guard turns it back on at every exit.
    m_tree->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { m_tree->setUpdatesEnabled(true); });
    m_tree->clear();
    QTreeWidgetItem *selected = nullptr;
    for (size_t i = 0; i < outline.items.size(); ++i) {
        const CellNotes::OutlineItem &item = outline.items[i];
        auto *top = new QTreeWidgetItem(m_tree, {item.caption});
        top->setData(0, DataSetRole, item.resultSetId);
        top->setData(0, RowIdRole, item.rowId);
        for (size_t k = 0; k < item.notes.size(); ++k) {
            const CellNotes::OutlineNote &note = item.notes[k];
            auto *child = new QTreeWidgetItem(top, {note.caption});
            child->setData(0, DataSetRole, note.key.resultSetId);
            child->setData(0, RowIdRole, note.key.rowId);
            child->setData(0, FieldRole, note.key.field);
            // The outline's selectedItem and selectedNote indices pick the child made current
            // after the refill.
            if (static_cast<int>(i) == outline.selectedItem &&
                static_cast<int>(k) == outline.selectedNote)
                selected = child;
        }
    }
    m_tree->expandAll();
    if (selected)
        m_tree->setCurrentItem(selected);
}

void NotesPanel::toggleFocus(QWidget *grid)
{
    if (!m_editor->hasFocus()) {
        // Typing adds to the note, not in front of it.
        m_editor->moveCursor(QTextCursor::End);
        m_editor->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (grid)
        grid->setFocus(Qt::ShortcutFocusReason);
}

bool NotesPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor)
        return QWidget::eventFilter(watched, event);
    // Claim Ctrl+N before any window shortcut does, then act on the key press.
    if (event->type() == QEvent::ShortcutOverride && isCtrlN(static_cast<QKeyEvent *>(event))) {
        // Accepting the ShortcutOverride makes Qt deliver Ctrl+N to the editor as a key press
        // instead of firing a window shortcut; the press is then consumed so the editor does
        // nothing with it.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && isCtrlN(static_cast<QKeyEvent *>(event))) {
        Q_EMIT gridFocusRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void NotesPanel::editorChanged()
{
    // Changes made by loadCellNote's setPlainText are not edits and are not saved.
    if (m_notes.isLoadingNote())
        return;
    const CellNotes::SaveResult saved = m_notes.saveCellNote(editorText());
    // Only creating or removing a note changes the cell's mark and the outline; editing an
    // existing note does neither.
    if (!saved.lastNoteIdChanged)
        return;
    Q_EMIT cellHintChanged(m_notes.currentDataSetIndex(), m_notes.currentRowId(),
                           m_notes.currentColumn());
    rebuildOutline();
}

void NotesPanel::outlineItemPicked(QTreeWidgetItem *item)
{
    // A top-level (row) item stands for its first note; a row with no children gives null and
    // nothing happens.
    QTreeWidgetItem *note = item && !item->parent() ? item->child(0) : item;
    if (!note)
        return;
    // The scope stays open while jumpRequested is handled, which keeps rebuildOutline from running
    // in that time.
    const auto navigating = m_notes.navigatingScope();
    Q_EMIT jumpRequested(note->data(0, DataSetRole).toInt(), note->data(0, RowIdRole).toLongLong(),
                         note->data(0, FieldRole).toInt());
}

void NotesPanel::selectOutlineNote(const CellNotes::Key &key)
{
    // Matches row identifier and field only, since the outline holds the current data set alone.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        if (top->data(0, RowIdRole).toLongLong() != key.rowId)
            continue;
        for (int k = 0; k < top->childCount(); ++k) {
            if (top->child(k)->data(0, FieldRole).toInt() == key.field) {
                m_tree->setCurrentItem(top->child(k));
                return;
            }
        }
    }
}

QString NotesPanel::editorText() const
{
    // Raw text keeps no-break spaces; paragraph separators count as line breaks.
    return m_editor->document()->toRawText();
}

} // namespace rowcrate

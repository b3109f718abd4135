/*
 * Switches one panel between the binary viewer and a read-only text editor for the current grid
 * cell. showCell() maps the display row to the stored row. Large-object cells are loaded into the
 * viewer, and every other cell's display text goes to the editor. Memo-like large objects fall
 * back to their text unless the viewer could decode them as a picture.
 */
#include "query/widgets/cell_content_panel.h"

#include "core/memory_table.h"
#include "query/large_object.h"
#include "query/widgets/binary_viewer.h"

#include <QPlainTextEdit>
#include <QStackedLayout>

namespace rowcrate
{

namespace
{

// Large-object types whose content is text and can be read in the editor.
bool isTextObject(FieldType type)
{
    switch (type) {
    case FieldType::Memo:
    case FieldType::WideMemo:
    case FieldType::FmtMemo:
    case FieldType::HugeClob:
        return true;
    default:
        return false;
    }
}

} // namespace

CellContentPanel::CellContentPanel(BinaryViewer *viewer, QWidget *parent)
    : QWidget(parent), m_viewer(viewer)
{
    setObjectName(QStringLiteral("pnlCellContent"));
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("mmCellText"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_viewer);
    m_stack->addWidget(m_text);
    m_stack->setCurrentWidget(m_viewer);
}

bool CellContentPanel::isShowingText() const
{
    return m_stack->currentWidget() == m_text;
}

void CellContentPanel::clear()
{
    m_viewer->clearContent();
    m_text->clear();
    m_stack->setCurrentWidget(m_viewer);
}

void CellContentPanel::showText(const QString &text)
{
    m_text->setPlainText(text);
    m_stack->setCurrentWidget(m_text);
}

void CellContentPanel::showCell(const MemoryTable &table, qsizetype row, int field)
{
    // An out-of-range row or field clears both views instead of reading the table.
    if (field < 0 || field >= table.fieldCount() || row < 0 || row >= table.rowCount()) {
        clear();
        return;
    }
    // Display row to stored row; every cell read below uses the stored index.
    const qsizetype stored = table.rowAt(row);
    const FieldType type = table.field(field).type;
    if (!LargeObject::isLargeObjectType(type)) {
        m_viewer->clearContent();
        showText(table.displayText(stored, field));
        return;
    }
    // Memo types are loaded into the viewer too, so a memo that holds picture bytes is shown as a
    // picture.
    m_viewer->showContent(LargeObject::cellBytes(table, stored, field));
    if (isTextObject(type) && !m_viewer->isPicture()) {
        showText(table.displayText(stored, field));
        return;
    }
    m_text->clear();
    m_stack->setCurrentWidget(m_viewer);
}

} // namespace rowcrate

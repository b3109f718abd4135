#pragma once

#include <QWidget>

class QPlainTextEdit;
class QStackedLayout;

namespace rowcrate
{

class BinaryViewer;
class MemoryTable;

/// The body of the "Image viewer" panel: the current cell's picture, or its whole text when it
/// holds no picture, so a long or multi-line value the grid cuts can be read in full.
///
/// Large-object cells go to the binary viewer (pictures, and the file-type icon of other binary
/// content, with "Open" and "Save"); memo cells that are no picture and every other cell show
/// their text in a read-only editor ("mmCellText"), the binary viewer emptied.
class CellContentPanel : public QWidget
{
    Q_OBJECT

  public:
    /// Takes the viewer into the panel (it becomes a child).
    explicit CellContentPanel(BinaryViewer *viewer, QWidget *parent = nullptr);

    /// Shows the cell at display row `row` of field `field`; clear() when there is none.
    void showCell(const MemoryTable &table, qsizetype row, int field);
    void clear();

    BinaryViewer *binaryViewer() const { return m_viewer; }
    QPlainTextEdit *textView() const { return m_text; }
    bool isShowingText() const;

  private:
    void showText(const QString &text);

    BinaryViewer *m_viewer = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QStackedLayout *m_stack = nullptr;
};

} // namespace rowcrate

#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QPoint;
class QTableView;

namespace rowcrate
{

class ResultsView;

/**
 * The commands of a results grid and its two context menus. On cells ("popupGrid"): "Copy"
 * (Ctrl+C, the selected cells as tab-separated text), "Copy with headers" and "Select all"
 * (Ctrl+A). On the column header ("popupGridHeader"): "Fit column to contents" for the column
 * under the mouse and "Fit all columns".
 *
 * Copies walk the rows the grid shows, in its order, so a sorted or filtered data set copies
 * as it is seen. Menus open with popup(), never with a nested event loop.
 */
class GridCommands : public QObject
{
    Q_OBJECT

  public:
    explicit GridCommands(ResultsView *view);

    QAction *copyAction() const { return m_copy; }
    QAction *copyWithHeadersAction() const { return m_copyWithHeaders; }
    QAction *selectAllAction() const { return m_selectAll; }
    QAction *fitColumnAction() const { return m_fitColumn; }
    QAction *fitAllColumnsAction() const { return m_fitAll; }
    QMenu *cellMenu() const { return m_cellMenu; }
    QMenu *headerMenu() const { return m_headerMenu; }

    /// The selected cells as "Copy" puts them on the clipboard.
    QString selectedText(bool withHeaders) const;
    /// Puts selectedText() on the clipboard (nothing when no cell is selected).
    void copy(bool withHeaders);

  private:
    void showCellMenu(const QPoint &at);
    void showHeaderMenu(const QPoint &at);

    ResultsView *m_view;
    QTableView *m_grid;
    QAction *m_copy = nullptr;
    QAction *m_copyWithHeaders = nullptr;
    QAction *m_selectAll = nullptr;
    QAction *m_fitColumn = nullptr;
    QAction *m_fitAll = nullptr;
    QMenu *m_cellMenu = nullptr;
    QMenu *m_headerMenu = nullptr;
    int m_menuColumn = -1;
};

} // namespace rowcrate

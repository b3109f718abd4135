#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QPoint;
class QTableView;

namespace rowcrate
{

class ChartDialog;
class ResultsView;

/**
 * The commands of a results grid and its two context menus. On cells ("popupGrid"): "Copy"
 * (Ctrl+C, the selected cells as tab-separated text), "Copy with headers" and "Select all"
 * (Ctrl+A). On the column header ("popupGridHeader"): "Fit column to contents" for the column
 * under the mouse and "Fit all columns", then "Count values" (asked of whoever keeps the
 * data-set tabs) and "Chart..." (a ChartDialog owned by the view) for that column.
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
    QAction *countValuesAction() const { return m_countValues; }
    QAction *chartAction() const { return m_chart; }
    QMenu *cellMenu() const { return m_cellMenu; }
    QMenu *headerMenu() const { return m_headerMenu; }

    /// The selected cells as "Copy" puts them on the clipboard.
    QString selectedText(bool withHeaders) const;
    /// Puts selectedText() on the clipboard (nothing when no cell is selected).
    void copy(bool withHeaders);
    /// Opens a chart window for a field and returns it.
    ChartDialog *openChart(int field);

  Q_SIGNALS:
    /// "Count values" on the column of this field.
    void countValuesRequested(int field);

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
    QAction *m_countValues = nullptr;
    QAction *m_chart = nullptr;
    QMenu *m_cellMenu = nullptr;
    QMenu *m_headerMenu = nullptr;
    int m_menuColumn = -1;
};

} // namespace rowcrate

#pragma once

#include "query/chart_data.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;

namespace rowcrate
{

class ChartOutput;
class ChartView;
class ResultsView;

/**
 * "Chart" ("dlgChart"): a chart of a results view's rows as the grid shows them (sorted,
 * filtered), drawn again when the kind, a column or the view's rows change. "Histogram" bins
 * one column ("cbChartX") of numbers, dates or times; "Bar chart" and "Line chart" plot a
 * number column ("cbChartY") against another. "Save..." writes a PNG or an SVG file, "Copy"
 * puts the chart on the clipboard as a picture, both through a ChartOutput.
 *
 * Opened without a nested event loop and owned by the view, so it goes when the data does.
 */
class ChartDialog : public QDialog
{
    Q_OBJECT

  public:
    /// The chart of `field` the header menu asks for: a histogram when it can be binned, else
    /// a bar chart of the first other number column against it.
    ChartDialog(ResultsView *view, int field, QWidget *parent = nullptr);

    /// Where Save and Copy go (the desktop unless replaced); not owned.
    void setOutput(ChartOutput *output) { m_output = output; }

    ChartKind kind() const;
    void setKind(ChartKind kind);
    /// Fields chosen for X and Y, -1 when none.
    int xField() const;
    int yField() const;
    void setFields(int x, int y);
    const ChartData &chart() const;
    /// The reason the chart cannot be drawn, empty when it is drawn.
    QString errorText() const;

    /// What "Save..." and "Copy" do.
    bool saveTo(const QString &path);
    void save();
    void copy();

  private:
    void buildUi();
    void fillColumns();
    void rebuild();
    QString suggestedFileName() const;

    QPointer<ResultsView> m_view;
    ChartOutput *m_output;
    QComboBox *m_kind = nullptr;
    QComboBox *m_x = nullptr;
    QComboBox *m_y = nullptr;
    QLabel *m_yLabel = nullptr;
    QLabel *m_error = nullptr;
    ChartView *m_chart = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_copy = nullptr;
    bool m_filling = false;
};

} // namespace rowcrate

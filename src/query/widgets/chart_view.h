#pragma once

#include "query/chart_data.h"

#include <QWidget>

namespace rowcrate
{

/// Shows one chart, painted by ChartRenderer to the widget's size in the widget's font.
class ChartView : public QWidget
{
    Q_OBJECT

  public:
    explicit ChartView(QWidget *parent = nullptr);

    void setChart(ChartData chart);
    const ChartData &chart() const { return m_chart; }

    QSize sizeHint() const override { return {480, 300}; }
    QSize minimumSizeHint() const override { return {200, 140}; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    ChartData m_chart;
};

} // namespace rowcrate

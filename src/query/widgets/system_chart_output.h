#pragma once

#include "query/widgets/chart_output.h"

namespace rowcrate
{

/// The desktop's file dialog, clipboard and message box.
class SystemChartOutput : public ChartOutput
{
  public:
    QString saveFileName(QWidget *parent, const QString &suggested) override;
    void copyImage(const QImage &image) override;
    void showError(QWidget *parent, const QString &text) override;

    static SystemChartOutput &instance();
};

} // namespace rowcrate

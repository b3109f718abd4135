#include "query/widgets/system_chart_output.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>

namespace rowcrate
{

QString SystemChartOutput::saveFileName(QWidget *parent, const QString &suggested)
{
    return QFileDialog::getSaveFileName(parent, QObject::tr("Save chart"), suggested,
                                        QObject::tr("PNG picture (*.png);;SVG drawing (*.svg)"));
}

void SystemChartOutput::copyImage(const QImage &image)
{
    QGuiApplication::clipboard()->setImage(image);
}

void SystemChartOutput::showError(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QObject::tr("Chart"), text);
}

SystemChartOutput &SystemChartOutput::instance()
{
    static SystemChartOutput output;
    return output;
}

} // namespace rowcrate

#include "query/widgets/system_chart_output.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>

namespace rowcrate
{

// The type's extension goes on a name typed without one before the dialog asks about an
// existing file, so the question is about the file that will be written.
QString SystemChartOutput::saveFileName(QWidget *parent, const QString &suggested)
{
    const QString png = QObject::tr("PNG picture (*.png)");
    const QString svg = QObject::tr("SVG drawing (*.svg)");
    QFileDialog dialog(parent, QObject::tr("Save chart"), suggested);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({png, svg});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
        dialog.setDefaultSuffix(filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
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

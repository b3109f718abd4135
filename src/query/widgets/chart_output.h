#pragma once

#include <QString>

class QImage;
class QWidget;

namespace rowcrate
{

/// What a chart window asks of the desktop: where to save, the clipboard and an error box.
/// Tests replace it with a recorder.
class ChartOutput
{
  public:
    virtual ~ChartOutput() = default;

    /// A file to save the chart in, `suggested` first; empty when the user cancelled. The
    /// extension chooses the format (".svg" a drawing, anything else a PNG picture).
    virtual QString saveFileName(QWidget *parent, const QString &suggested) = 0;
    virtual void copyImage(const QImage &image) = 0;
    virtual void showError(QWidget *parent, const QString &text) = 0;
};

} // namespace rowcrate

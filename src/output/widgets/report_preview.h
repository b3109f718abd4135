#pragma once

#include <QObject>

#include <memory>

class QAction;
class QPrintPreviewDialog;
class QPrintPreviewWidget;
class QPrinter;
class QWidget;

namespace rowcrate
{

class ExportPrompts;
class ProgressDisplay;
class ReportCrossTab;
class ReportLayout;

/**
 * The preview of the results report: the desktop's print preview dialog (`frmPreview`) with
 * print, page setup, zoom (opening at 100 %) and page navigation, plus "Export to PDF" on its
 * toolbar. Whenever the preview or a printer needs the pages they are laid out for its paper
 * and drawn afresh by the report renderer, with progress and Cancel; the preview's printer
 * starts as A4 in the report's orientation.
 */
class ReportPreview : public QObject
{
    Q_OBJECT

  public:
    ReportPreview(const ReportCrossTab &crossTab, ReportLayout &layout, bool landscape,
                  ExportPrompts &prompts, ProgressDisplay &progress, QWidget *parent = nullptr);
    ~ReportPreview() override;

    QPrintPreviewDialog *dialog() const { return m_dialog.get(); }
    QPrintPreviewWidget *previewWidget() const { return m_preview; }
    QPrinter *printer() const { return m_printer.get(); }
    QAction *exportPdfAction() const { return m_exportPdf; }

    /// Shows the preview modally.
    int exec();
    /// Writes every page to a PDF file; false when it could not be written or was cancelled.
    bool exportPdf(const QString &fileName);

  private:
    bool paintPages(QPrinter *printer);
    void exportPdfCommand();

    const ReportCrossTab &m_crossTab;
    ReportLayout &m_layout;
    ExportPrompts &m_prompts;
    ProgressDisplay &m_progress;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPrintPreviewDialog> m_dialog;
    QPrintPreviewWidget *m_preview = nullptr;
    QAction *m_exportPdf = nullptr;
};

} // namespace rowcrate

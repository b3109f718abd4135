#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QSpinBox;
class QToolBar;

namespace rowcrate
{

class ExportPrompts;
class ProgressDisplay;
class ReportCrossTab;
class ReportLayout;
class ReportPageView;
class ReportRenderer;

/**
 * The preview of the results report (`frmPreview`): the pages, drawn only while in view, under
 * a toolbar with "Print...", "Page setup...", zoom (opening at 100 %), page navigation and
 * "Export to PDF". Printing goes through the desktop's print dialog, page setup through its
 * page setup dialog (the pages are cut again for the new paper); printing and the PDF export
 * draw every page afresh with progress and Cancel.
 */
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT

  public:
    /// Asks about the printer (print or page setup dialog); false when cancelled.
    using PrinterDialog = std::function<bool(QPrinter &printer, QWidget *parent)>;

    ReportPreviewDialog(const ReportCrossTab &crossTab, ReportLayout &layout, bool landscape,
                        ExportPrompts &prompts, ProgressDisplay &progress,
                        QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    void setPrintDialog(PrinterDialog dialog) { m_printDialog = std::move(dialog); }
    void setPageSetupDialog(PrinterDialog dialog) { m_pageSetupDialog = std::move(dialog); }

    QPrinter &printer() const { return *m_printer; }
    ReportPageView *pageView() const { return m_view; }
    QToolBar *toolBar() const { return m_toolBar; }
    QComboBox *zoomBox() const { return m_zoom; }
    QSpinBox *pageBox() const { return m_page; }
    QLabel *pageCountLabel() const { return m_pageCount; }
    QAction *action(const char *name) const;

    /// How drawing every page ended.
    enum class Outcome { Done, Failed, Canceled };

    /// Draws every page on the printer. Printed to a file, the file replaces an existing one
    /// only when every page is in it.
    Outcome printTo(QPrinter &printer);
    /// Writes every page to a PDF file on the current paper; a cancelled or failed export leaves
    /// an existing file as it was and no new one.
    Outcome exportPdf(const QString &fileName);

  private:
    void buildToolBar();
    Outcome drawAll(QPagedPaintDevice &device, const QString &label);
    void print();
    void pageSetup();
    void exportPdfCommand();
    void zoomTextChosen();
    void showZoom(qreal zoom);
    void pageChanged(int index);
    void repaginate();

    const ReportCrossTab &m_crossTab;
    ReportLayout &m_layout;
    ExportPrompts &m_prompts;
    ProgressDisplay &m_progress;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<ReportRenderer> m_renderer;
    PrinterDialog m_printDialog;
    PrinterDialog m_pageSetupDialog;

    QToolBar *m_toolBar = nullptr;
    ReportPageView *m_view = nullptr;
    QComboBox *m_zoom = nullptr;
    QSpinBox *m_page = nullptr;
    QLabel *m_pageCount = nullptr;
};

} // namespace rowcrate

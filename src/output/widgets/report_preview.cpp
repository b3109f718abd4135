/*
 * Wraps Qt's print preview dialog around a high-resolution printer and adds an "Export to PDF"
 * action to it. The preview's paint requests and the PDF export both paginate the shared layout
 * again for their own device's page size. Each then renders the cross tab with the progress
 * display open. As a result, the layout's page count reflects whichever device was drawn last.
 */
#include "output/widgets/report_preview.h"

#include "output/report_layout.h"
#include "output/report_renderer.h"
#include "output/widgets/export_prompts.h"
#include "output/widgets/progress_display.h"

#include <QAction>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScopeGuard>
#include <QToolBar>

namespace rowcrate
{

ReportPreview::ReportPreview(const ReportCrossTab &crossTab, ReportLayout &layout, bool landscape,
                             ExportPrompts &prompts, ProgressDisplay &progress, QWidget *parent)
    : QObject(parent), m_crossTab(crossTab), m_layout(layout), m_prompts(prompts),
      m_progress(progress), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // With full-page mode, coordinates start at the paper's edge, so the renderer's own page setup
    // decides the margins.
    m_printer->setFullPage(true);
    ReportRenderer::setUpPage(*m_printer, landscape);
    m_dialog = std::make_unique<QPrintPreviewDialog>(m_printer.get(), parent);
    m_dialog->setObjectName(QStringLiteral("frmPreview"));
    m_dialog->setWindowTitle(tr("Print preview"));
    m_dialog->resize(900, 700);
    // The embedded preview widget is looked up among the dialog's children; when it is absent, the
    // zoom is left at the dialog's default.
    m_preview = m_dialog->findChild<QPrintPreviewWidget *>();
    if (m_preview) {
        m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_preview->setZoomFactor(1.0);
    }
    // The dialog asks for a repaint on each refresh of the preview, and every request paginates
    // and draws all pages again.
    connect(m_dialog.get(), &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *printer) { paintPages(printer); });

    m_exportPdf = new QAction(tr("Export to PDF"), m_dialog.get());
    m_exportPdf->setObjectName(QStringLiteral("actExportPDF"));
    m_exportPdf->setToolTip(tr("Export to PDF"));
    connect(m_exportPdf, &QAction::triggered, this, &ReportPreview::exportPdfCommand);
    // Without a toolbar among the dialog's children, the action is attached to the dialog itself.
    if (auto *toolBar = m_dialog->findChild<QToolBar *>()) {
        toolBar->addSeparator();
        toolBar->addAction(m_exportPdf);
    } else {
        m_dialog->addAction(m_exportPdf);
    }
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::exec()
{
    return m_dialog->exec();
}

bool ReportPreview::paintPages(QPrinter *printer)
{
    // Pagination runs first so the total given to the progress display is this printer's page
    // count.
    m_layout.paginate(ReportRenderer::pageSizeOf(*printer));
    m_progress.begin(m_dialog.get(), tr("Drawing pages..."), m_layout.pageCount());
    const auto end = qScopeGuard([this] { m_progress.end(); });
    return ReportRenderer(m_crossTab, m_layout).render(*printer, [this](qint64 done, qint64 total) {
        return m_progress.advance(done, total);
    });
}

bool ReportPreview::exportPdf(const QString &fileName)
{
    QPdfWriter pdf(fileName);
    pdf.setCreator(QStringLiteral("Rowcrate"));
    // The PDF writer takes the printer's resolution and page layout with zero margins, so its
    // pages are measured like the preview's.
    pdf.setResolution(m_printer->resolution());
    pdf.setPageLayout(m_printer->pageLayout());
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    m_layout.paginate(ReportRenderer::pageSizeOf(pdf));
    m_progress.begin(m_dialog.get(), tr("Drawing pages..."), m_layout.pageCount());
    const auto end = qScopeGuard([this] { m_progress.end(); });
    return ReportRenderer(m_crossTab, m_layout).render(pdf, [this](qint64 done, qint64 total) {
        return m_progress.advance(done, total);
    });
}

void ReportPreview::exportPdfCommand()
{
    const QString fileName = m_prompts.saveFileName(
        m_dialog.get(), {}, QStringLiteral("All files (*.*)|*.*|PDF files (*.pdf)|*.pdf"), 1);
    if (fileName.isEmpty())
        return;
    // The extension is added unless the name already ends in it in any case, so "report" becomes
    // "report.pdf" while "A.PDF" is kept.
    const QString target = fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                               ? fileName
                               : fileName + ".pdf";
    // Only a false result is reported; a successful export shows nothing.
    if (!exportPdf(target))
        m_prompts.showInformation(m_dialog.get(), tr("The PDF file could not be written."));
}

} // namespace rowcrate

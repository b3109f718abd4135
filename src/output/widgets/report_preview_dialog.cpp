/*
 * Builds the preview of the results report: a toolbar for printing, page setup, PDF export, zoom
 * and page navigation sits above a ReportPageView. The view shows the pages that the
 * ReportRenderer draws from the shared ReportLayout. repaginate() cuts the layout into pages for
 * the dialog's own printer. drawAll() cuts it again for whichever device is being drawn on, and a
 * scope guard then cuts it back for the preview paper, so the view and the page box keep matching
 * the preview printer. File output goes through PendingFile, so an existing file is replaced only
 * after every page is drawn. The zoom box and page box follow the view through its
 * currentPageChanged and zoomFactorChanged signals.
 */
#include "output/widgets/report_preview_dialog.h"

#include "core/pending_file.h"
#include "output/report_layout.h"
#include "output/report_renderer.h"
#include "output/widgets/export_prompts.h"
#include "output/widgets/report_page_view.h"
#include "widgetkit/progress_display.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace rowcrate
{

namespace
{

// Zoom percentages listed in the box and stepped through by the "-" and "+" actions; the list must
// stay ascending, because both step loops rely on that order.
const int kZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

// Creates an action owned by owner under a fixed object name, which action() later finds it by;
// the tooltip is the caption without its ellipsis, so "&Print..." gives "&Print".
QAction *makeAction(QObject *owner, const char *name, const QString &caption,
                    const QIcon &icon = {})
{
    auto *action = new QAction(icon, caption, owner);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(QString(caption).remove(QLatin1String("...")));
    return action;
}

} // namespace

ReportPreviewDialog::ReportPreviewDialog(const ReportCrossTab &crossTab, ReportLayout &layout,
                                         bool landscape, ExportPrompts &prompts,
                                         ProgressDisplay &progress, QWidget *parent)
    : QDialog(parent), m_crossTab(crossTab), m_layout(layout), m_prompts(prompts),
      m_progress(progress), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_renderer(std::make_unique<ReportRenderer>(crossTab, layout))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(tr("Print preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    m_printer->setFullPage(true);
    // The printer's page is set up before any pagination, because repaginate() at the end of the
    // constructor reads the page size from this printer.
    ReportRenderer::setUpPage(*m_printer, landscape);
    // The desktop's print and page setup dialogs are the defaults; setPrintDialog and
    // setPageSetupDialog can replace them, and print() and pageSetup() stop when the function is
    // empty or returns false.
    m_printDialog = [](QPrinter &printer, QWidget *owner) {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    m_pageSetupDialog = [](QPrinter &printer, QWidget *owner) {
        QPageSetupDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };

    m_view = new ReportPageView(this);
    buildToolBar();
    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(m_toolBar);
    layoutBox->addWidget(m_view, 1);
    resize(900, 700);

    connect(m_view, &ReportPageView::currentPageChanged, this, &ReportPreviewDialog::pageChanged);
    connect(m_view, &ReportPageView::zoomFactorChanged, this, &ReportPreviewDialog::showZoom);
    // This has to run after buildToolBar, since repaginate fills m_page and m_pageCount; showZoom
    // then writes the view's starting factor into the zoom box.
    repaginate();
    showZoom(m_view->zoomFactor());
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbPreview"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle *s = style();

    QAction *printAction = makeAction(this, "actPrint", tr("&Print..."));
    connect(printAction, &QAction::triggered, this, &ReportPreviewDialog::print);
    QAction *setupAction = makeAction(this, "actPageSetup", tr("Page &setup..."));
    connect(setupAction, &QAction::triggered, this, &ReportPreviewDialog::pageSetup);
    QAction *pdfAction = makeAction(this, "actExportPDF", tr("&Export to PDF..."),
                                    s->standardIcon(QStyle::SP_DialogSaveButton));
    connect(pdfAction, &QAction::triggered, this, &ReportPreviewDialog::exportPdfCommand);
    m_toolBar->addAction(printAction);
    m_toolBar->addAction(setupAction);
    m_toolBar->addAction(pdfAction);
    m_toolBar->addSeparator();

    QAction *zoomOut = makeAction(this, "actZoomOut", tr("Zoom out"));
    zoomOut->setText(QStringLiteral("-"));
    QAction *zoomIn = makeAction(this, "actZoomIn", tr("Zoom in"));
    zoomIn->setText(QStringLiteral("+"));
    m_zoom = new QComboBox;
    m_zoom->setObjectName(QStringLiteral("cbZoom"));
    m_zoom->setEditable(true);
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    for (const int percent : kZoomSteps)
        m_zoom->addItem(QStringLiteral("%1%").arg(percent));
    // activated handles a step picked from the list, and editingFinished handles typed text such
    // as "130" or "130%"; both are read by zoomTextChosen.
    connect(m_zoom, &QComboBox::activated, this, &ReportPreviewDialog::zoomTextChosen);
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this,
            &ReportPreviewDialog::zoomTextChosen);
    // Moves to the largest step below the current zoom, or to the smallest step when none is
    // lower: 130 % goes to 125 %, 100 % to 75 %, and 20 % to 25 %.
    connect(zoomOut, &QAction::triggered, this, [this] {
        const int percent = qRound(m_view->zoomFactor() * 100);
        int next = kZoomSteps[0];
        for (const int step : kZoomSteps) {
            if (step < percent)
                next = step;
        }
        m_view->setZoomFactor(next / 100.0);
    });
    // Moves to the first step above the current zoom, so 130 % goes to 150 %; at 400 % or more no
    // step is higher and nothing changes.
    connect(zoomIn, &QAction::triggered, this, [this] {
        const int percent = qRound(m_view->zoomFactor() * 100);
        for (const int step : kZoomSteps) {
            if (step > percent) {
                m_view->setZoomFactor(step / 100.0);
                return;
            }
        }
    });
    m_toolBar->addAction(zoomOut);
    m_toolBar->addWidget(m_zoom);
    m_toolBar->addAction(zoomIn);
    m_toolBar->addSeparator();

    QAction *first = makeAction(this, "actFirstPage", tr("First page"),
                                s->standardIcon(QStyle::SP_MediaSkipBackward));
    QAction *previous = makeAction(this, "actPreviousPage", tr("Previous page"),
                                   s->standardIcon(QStyle::SP_MediaSeekBackward));
    QAction *next = makeAction(this, "actNextPage", tr("Next page"),
                               s->standardIcon(QStyle::SP_MediaSeekForward));
    QAction *last = makeAction(this, "actLastPage", tr("Last page"),
                               s->standardIcon(QStyle::SP_MediaSkipForward));
    for (QAction *a : {first, previous, next, last})
        a->setText(QString()); // pictures only: the page box sits between them
    m_page = new QSpinBox;
    m_page->setObjectName(QStringLiteral("edtPage"));
    // With keyboard tracking off, typing "12" does not first jump to page 1; valueChanged fires
    // only once the edit is finished.
    m_page->setKeyboardTracking(false);
    m_pageCount = new QLabel;
    m_pageCount->setObjectName(QStringLiteral("lblPageCount"));
    connect(first, &QAction::triggered, this, [this] { m_view->showPage(0); });
    connect(previous, &QAction::triggered, this,
            [this] { m_view->showPage(m_view->currentPage() - 1); });
    connect(next, &QAction::triggered, this,
            [this] { m_view->showPage(m_view->currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { m_view->showPage(m_view->pageCount() - 1); });
    // The box counts pages from 1 and the view from 0, so box value 3 shows view page 2; the call
    // is skipped when the view is already on that page.
    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) {
        if (page - 1 != m_view->currentPage())
            m_view->showPage(page - 1);
    });
    m_toolBar->addAction(first);
    m_toolBar->addAction(previous);
    m_toolBar->addWidget(m_page);
    m_toolBar->addWidget(m_pageCount);
    m_toolBar->addAction(next);
    m_toolBar->addAction(last);
}

// Finds the action by the object name that makeAction gave it, such as "actPrint"; findChild
// returns null for an unknown name.
QAction *ReportPreviewDialog::action(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name));
}

// Cuts the layout for the preview printer's paper, updates the page box and the " / N" label,
// hands the renderer and layout to the view again, and resyncs the box with the view's page. With
// 0 pages the label reads " / 0 " while the box range stays 1..1, because std::max keeps the
// minimum no greater than the maximum.
void ReportPreviewDialog::repaginate()
{
    m_layout.paginate(ReportRenderer::pageSizeOf(*m_printer));
    const int pages = m_layout.pageCount();
    m_page->setRange(1, std::max(1, pages));
    m_pageCount->setText(QStringLiteral(" / %1 ").arg(pages));
    m_view->setReport(m_renderer.get(), &m_layout);
    pageChanged(m_view->currentPage());
}

void ReportPreviewDialog::pageChanged(int index)
{
    // The blocker keeps this setValue from sending valueChanged back into the lambda that calls
    // showPage.
    const QSignalBlocker block(m_page);
    m_page->setValue(index + 1);
}

void ReportPreviewDialog::showZoom(qreal zoom)
{
    // Only the edit text changes, so the list keeps its steps; a factor of 1.25 shows "125%".
    m_zoom->setEditText(QStringLiteral("%1%").arg(qRound(zoom * 100)));
}

void ReportPreviewDialog::zoomTextChosen()
{
    bool ok = false;
    // "150 %" loses its sign and space and gives 150, that is factor 1.5; text that is not a
    // positive whole number, such as "abc", "1.5" or "0%", leaves the zoom as it was.
    const int percent = m_zoom->currentText().remove(QLatin1Char('%')).trimmed().toInt(&ok);
    if (ok && percent > 0)
        m_view->setZoomFactor(percent / 100.0);
    // Rewrites the box from the view even after bad input, so it never keeps showing text that was
    // not applied.
    showZoom(m_view->zoomFactor());
}

// The pages are cut for the target device's own page size, which can differ from the preview
// printer's, and the progress display is told that page count. The guard runs on every return: it
// ends the progress and cuts the layout back for the preview paper.
ReportPreviewDialog::Outcome ReportPreviewDialog::drawAll(QPagedPaintDevice &device,
                                                          const QString &label)
{
    m_layout.paginate(ReportRenderer::pageSizeOf(device));
    m_progress.begin(this, label, m_layout.pageCount());
    const auto end = qScopeGuard([this] {
        m_progress.end();
        repaginate();
    });
    bool canceled = false;
    // canceled is captured by reference because the renderer's boolean alone cannot tell a Cancel
    // from a failure; the check after the call lets Canceled win over Failed.
    const bool drawn = m_renderer->render(device, [this, &canceled](qint64 done, qint64 total) {
        canceled = !m_progress.advance(done, total);
        return !canceled;
    });
    if (canceled)
        return Outcome::Canceled;
    return drawn ? Outcome::Done : Outcome::Failed;
}

ReportPreviewDialog::Outcome ReportPreviewDialog::printTo(QPrinter &printer)
{
    const QString target = printer.outputFileName();
    // Only PDF output with a file name goes through a PendingFile; printing to a device draws
    // directly.
    if (printer.outputFormat() != QPrinter::PdfFormat || target.isEmpty())
        return drawAll(printer, tr("Printing..."));
    // Printed to a file: it replaces an existing one only when every page is in it.
    PendingFile file(target);
    // When no place for the new file can be reserved, nothing is drawn.
    if (!file.reserve())
        return Outcome::Failed;
    // The printer draws into the reserved path and then gets the chosen name back, so the next
    // print dialog shows the chosen file rather than the reserved one.
    printer.setOutputFileName(file.path());
    const Outcome outcome = drawAll(printer, tr("Printing..."));
    printer.setOutputFileName(target);
    if (outcome != Outcome::Done)
        return outcome;
    return file.commit() ? Outcome::Done : Outcome::Failed;
}

ReportPreviewDialog::Outcome ReportPreviewDialog::exportPdf(const QString &fileName)
{
    PendingFile file(fileName);
    if (!file.open())
        return Outcome::Failed;
    Outcome outcome = Outcome::Failed;
    {
        // The writer lives only in this block, so it is gone before commit and nothing still draws
        // into file.device() when the file is committed.
        QPdfWriter pdf(file.device());
        pdf.setCreator(QStringLiteral("Rowcrate"));
        pdf.setResolution(300);
        // Takes the paper and orientation of the preview printer; the margins are then cleared so
        // that, as on the full-page printer, the report's own margins are the only ones.
        pdf.setPageLayout(m_printer->pageLayout());
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        outcome = drawAll(pdf, tr("Drawing pages..."));
    }
    // A cancelled or failed file is discarded with `file`; an existing one stays as it was.
    if (outcome != Outcome::Done)
        return outcome;
    return file.commit() ? Outcome::Done : Outcome::Failed;
}

void ReportPreviewDialog::print()
{
    if (!m_printDialog || !m_printDialog(*m_printer, this))
        return;
    // The printer's own margins must not move the drawing: the report has its margins.
    m_printer->setFullPage(true);
    printTo(*m_printer);
}

void ReportPreviewDialog::pageSetup()
{
    if (!m_pageSetupDialog || !m_pageSetupDialog(*m_printer, this))
        return;
    m_printer->setFullPage(true);
    // The pages are cut again only after an accepted setup; a cancelled setup keeps both paper and
    // pages.
    repaginate();
}

void ReportPreviewDialog::exportPdfCommand()
{
    const QString fileName = m_prompts.saveFileName(
        this, {}, QStringLiteral("All files (*.*)|*.*|PDF files (*.pdf)|*.pdf"), 1);
    if (fileName.isEmpty())
        return;
    // "report" becomes "report.pdf", while "Report.PDF" stays as it is; the overwrite question is
    // asked about the name with the extension.
    const QString target = fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                               ? fileName
                               : fileName + QStringLiteral(".pdf");
    if (QFileInfo::exists(target) &&
        !m_prompts.confirm(this,
                           tr("The file (%1) exists.  Do you want to overwrite it?").arg(target)))
        return;
    // Done shows nothing; Canceled and Failed each show their own message.
    switch (exportPdf(target)) {
    case Outcome::Done:
        break;
    case Outcome::Canceled:
        m_prompts.showInformation(this, tr("Export to PDF was canceled by user."));
        break;
    case Outcome::Failed:
        m_prompts.showInformation(this, tr("The PDF file %1 could not be written.").arg(target));
        break;
    }
}

} // namespace rowcrate

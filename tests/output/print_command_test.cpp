/*
 * Tests the print command from the settings dialog through to the preview: pages per orientation,
 * drawing, navigation and zoom, page setup, printing and PDF export, cancelling and the overwrite
 * question. A fixture builds each command with its settings dialog answered OK. The preview is
 * shown at 800×600 and handed to a test callback instead of running modally. Fake prompts,
 * messages and progress record what the command asks and shows, and the checks read those records.
 * PDF output is read back through the external pdftotext tool, and the test is skipped when the
 * tool is missing.
 */
#include "output/widgets/print_command.h"

#include "output/export_fixture.h"
#include "output/report_settings.h"
#include "output/widgets/report_page_view.h"
#include "output/widgets/report_preview_dialog.h"
#include "output/widgets/report_settings_dialog.h"
#include "support/external_tool.h"
#include "support/fake_export_prompts.h"
#include "support/fake_message_service.h"
#include "support/fake_progress_display.h"
#include "support/folder_state.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

/// `rows` rows of one integer column "n" = 0, 1, 2 ...
MemoryTable numbers(int rows)
{
    // Column 0 is the AutoInc identifier and is left alone; values go to column 1, so row i holds
    // n = i.
    MemoryTable t;
    t.setFields({FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc),
                 FieldDef::of("n", FieldType::Integer)});
    for (int i = 0; i < rows; ++i)
        t.setInt(t.appendRow(), 1, i);
    return t;
}

class PrintCommandTest : public ::testing::Test
{
  protected:
    /// The command with OK in the settings dialog (portrait when asked) and `inPreview` run
    /// on the preview instead of showing it.
    PrintCommand command(std::function<void(ReportPreviewDialog &)> inPreview)
    {
        // The settings file lives in the test's temporary folder, so each test starts without
        // saved settings.
        PrintCommand c(dir.filePath(QStringLiteral("reportsettings.ini")), messages, prompts,
                       progress);
        // portrait is read when the dialog runs, not when the command is built, so a test can
        // change it between runs.
        c.setSettingsPresenter([this](ReportSettingsDialog &d) {
            if (portrait)
                d.portraitButton()->setChecked(true);
            d.accept();
            return d.result();
        });
        // The preview is shown and given a size so its page view has a viewport to draw and grab.
        // The callback then runs while the preview is on screen, and previews counts each call.
        c.setPreviewPresenter([this, inPreview](ReportPreviewDialog &p) {
            ++previews;
            p.resize(800, 600);
            p.show();
            inPreview(p);
        });
        return c;
    }

    QString pdfText(const QString &file)
    {
        const QString tool = ExternalTool::find(QStringLiteral("pdftotext"));
        // This text holds no page or number, so later checks fail and print a readable reason.
        if (tool.isEmpty())
            return QStringLiteral("<pdftotext is not installed>");
        return QString::fromUtf8(
            ExternalTool::run(tool, {QStringLiteral("-layout"), file, QStringLiteral("-")}).out);
    }

    QTemporaryDir dir;
    FakeMessageService messages;
    FakeExportPrompts prompts;
    FakeProgressDisplay progress;
    // Read by the settings presenter at each run; true checks portrait before OK.
    bool portrait = false;
    // Counts the preview presenter's calls.
    int previews = 0;
};

TEST_F(PrintCommandTest, PreviewOpensAtFullSizeInTheChosenOrientationWithItsCommands)
{
    const MemoryTable table = numbers(100);
    int landscapePages = 0;
    ASSERT_TRUE(command([&](ReportPreviewDialog &p) {
                    EXPECT_EQ(p.objectName(), "frmPreview");
                    // The preview opens at zoom 1.0 and, with the default settings, in landscape.
                    EXPECT_DOUBLE_EQ(p.pageView()->zoomFactor(), 1.0);
                    EXPECT_EQ(p.zoomBox()->currentText(), "100%");
                    EXPECT_EQ(p.printer().pageLayout().orientation(), QPageLayout::Landscape);
                    for (const char *name :
                         {"actPrint", "actPageSetup", "actExportPDF", "actZoomIn", "actZoomOut",
                          "actFirstPage", "actPreviousPage", "actNextPage", "actLastPage"}) {
                        QAction *a = p.action(name);
                        ASSERT_NE(a, nullptr) << name;
                        EXPECT_TRUE(p.toolBar()->actions().contains(a)) << name;
                    }
                    landscapePages = p.pageView()->pageCount();
                    // The label after the page box shows "/ " and the total, for example "/ 3" for
                    // three pages.
                    EXPECT_EQ(p.pageCountLabel()->text().trimmed(),
                              QStringLiteral("/ %1").arg(landscapePages));
                }).run(table, nullptr));
    EXPECT_EQ(previews, 1);
    EXPECT_GT(landscapePages, 1) << "100 rows do not fit one landscape page";

    portrait = true;
    ASSERT_TRUE(command([&](ReportPreviewDialog &p) {
                    EXPECT_EQ(p.printer().pageLayout().orientation(), QPageLayout::Portrait);
                    EXPECT_LT(p.pageView()->pageCount(), landscapePages)
                        << "portrait pages hold more rows";
                }).run(table, nullptr));
    // Neither run leaves the progress display open.
    EXPECT_EQ(progress.open, 0);
}

TEST_F(PrintCommandTest, ThePreviewDrawsThePagesInView)
{
    const MemoryTable table = numbers(300);
    command([](ReportPreviewDialog &p) {
        const QImage shown = p.pageView()->viewport()->grab().toImage();
        // The header ground (the tooltip colour) of the first page is on screen.
        bool header = false;
        // Scans row by row and stops at the first pixel in the header's ground colour.
        for (int y = 0; y < shown.height() && !header; ++y) {
            for (int x = 0; x < shown.width() && !header; ++x)
                header = shown.pixelColor(x, y) == QColor(0xFF, 0xFF, 0xE1);
        }
        EXPECT_TRUE(header);
    }).run(table, nullptr);
}

TEST_F(PrintCommandTest, NavigationAndZoomMoveThroughThePages)
{
    const MemoryTable table = numbers(300);
    command([](ReportPreviewDialog &p) {
        const int pages = p.pageView()->pageCount();
        ASSERT_GT(pages, 3);
        // The page box counts from 1 and currentPage from 0, so box value 2 is page 1.
        EXPECT_EQ(p.pageBox()->value(), 1);
        p.action("actNextPage")->trigger();
        EXPECT_EQ(p.pageView()->currentPage(), 1);
        EXPECT_EQ(p.pageBox()->value(), 2);
        p.action("actLastPage")->trigger();
        EXPECT_EQ(p.pageBox()->value(), pages);
        p.action("actPreviousPage")->trigger();
        EXPECT_EQ(p.pageBox()->value(), pages - 1);
        // Setting the box moves the view too.
        p.pageBox()->setValue(2);
        EXPECT_EQ(p.pageView()->currentPage(), 1);
        p.action("actFirstPage")->trigger();
        EXPECT_EQ(p.pageBox()->value(), 1);

        p.action("actZoomIn")->trigger();
        // From 1.0, one zoom-in gives 1.25, which the box shows as a percentage.
        EXPECT_DOUBLE_EQ(p.pageView()->zoomFactor(), 1.25);
        EXPECT_EQ(p.zoomBox()->currentText(), "125%");
        // The typed 50% takes effect when activated is emitted, which the test does by hand.
        p.zoomBox()->setEditText(QStringLiteral("50%"));
        Q_EMIT p.zoomBox()->activated(0);
        EXPECT_DOUBLE_EQ(p.pageView()->zoomFactor(), 0.5);
        // From 0.5, one zoom-out gives 0.25.
        p.action("actZoomOut")->trigger();
        EXPECT_DOUBLE_EQ(p.pageView()->zoomFactor(), 0.25);
    }).run(table, nullptr);
    EXPECT_EQ(previews, 1);
}

TEST_F(PrintCommandTest, PageSetupCutsThePagesAgainForTheNewPaper)
{
    const MemoryTable table = numbers(300);
    command([](ReportPreviewDialog &p) {
        const int landscape = p.pageView()->pageCount();
        // The page setup dialog is replaced by a function that switches to portrait and reports
        // OK, so the action recuts the pages without a modal dialog.
        p.setPageSetupDialog([](QPrinter &printer, QWidget *) {
            printer.setPageOrientation(QPageLayout::Portrait);
            return true;
        });
        p.action("actPageSetup")->trigger();
        EXPECT_LT(p.pageView()->pageCount(), landscape);
        EXPECT_EQ(p.pageCountLabel()->text().trimmed(),
                  QStringLiteral("/ %1").arg(p.pageView()->pageCount()));
    }).run(table, nullptr);
}

TEST_F(PrintCommandTest, PrintingAndExportToPdfDrawEveryPage)
{
    if (ExternalTool::find(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const MemoryTable table = numbers(100);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    // The answer has no extension; the file checked later is this name with ".pdf" added by the
    // export.
    prompts.saveAnswer = dir.filePath(QStringLiteral("exported"));
    int pages = 0;
    command([&](ReportPreviewDialog &p) {
        pages = p.pageView()->pageCount();
        // The print dialog is replaced by one that sends the printer to a PDF file.
        p.setPrintDialog([&](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        p.action("actPrint")->trigger();
        p.action("actExportPDF")->trigger();
        EXPECT_EQ(p.pageView()->pageCount(), pages) << "the preview keeps its pages";
    }).run(table, nullptr);
    for (const QString &file : {printed, prompts.saveAnswer + ".pdf"}) {
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        const QString text = pdfText(file);
        // The rows hold 0 to 99, so "99" is the last row's value.
        EXPECT_TRUE(text.contains("99")) << file.toStdString();
        // pdftotext ends each page with a form feed, so the count must equal the preview's pages.
        EXPECT_EQ(text.count('\f'), pages) << "one form feed per page";
    }
    // A finished print and a finished export show no message.
    EXPECT_TRUE(prompts.information.isEmpty());
    EXPECT_EQ(progress.open, 0);
}

TEST_F(PrintCommandTest, ACancelledPdfLeavesNoFileOrTheOldOneAndSaysItWasCancelled)
{
    // 3000 rows give more than two pages, so a cancel at the second progress step comes part way
    // through the file.
    const MemoryTable table = numbers(3000);
    const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.pdf"));
    ASSERT_TRUE(putBytes(kept, "old pdf"));
    ASSERT_TRUE(putBytes(printed, "old print"));
    command([&](ReportPreviewDialog &p) {
        ASSERT_GT(p.pageView()->pageCount(), 2);
        // kept already exists and raises the overwrite question; fresh does not exist.
        for (const QString &target : {kept, fresh}) {
            prompts.saveAnswer = target;
            // Counted from the advances already made, so each run cancels at its own second step.
            progress.cancelAt = progress.advances + 2; // on the second page
            p.action("actExportPDF")->trigger();
        }
        // Printed to a file, the same.
        p.setPrintDialog([&](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        progress.cancelAt = progress.advances + 2;
        p.action("actPrint")->trigger();
        // No to the question writes nothing.
        progress.cancelAt = 0;
        prompts.confirmAnswer = false;
        prompts.saveAnswer = kept;
        p.action("actExportPDF")->trigger();
    }).run(table, nullptr);

    // A cancelled write leaves the earlier file as it was, whether the write came from the export
    // or from the print.
    EXPECT_EQ(bytesOf(kept), "old pdf");
    EXPECT_EQ(bytesOf(printed), "old print");
    EXPECT_FALSE(QFileInfo::exists(fresh));
    // Only the two cancelled exports report; the cancelled print and the declined overwrite add no
    // message.
    EXPECT_EQ(prompts.information, QStringList({"Export to PDF was canceled by user.",
                                                "Export to PDF was canceled by user."}));
    const QString question = QStringLiteral("The file (%1) exists.  Do you want to overwrite it?");
    // kept is asked about twice, in the first loop pass and in the last run; fresh never existed,
    // so no question is asked for it.
    EXPECT_EQ(prompts.questions, QStringList({question.arg(kept), question.arg(kept)}));
    // The folder holds only the two earlier files and the settings file: no output from the
    // cancelled or declined runs and no temporary file.
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"kept.pdf", "printed.pdf", "reportsettings.ini"}))
        << "no temporary file left";
    EXPECT_EQ(progress.open, 0);
}

TEST_F(PrintCommandTest, CancellingTheSettingsOrThePreparationShowsNoPreview)
{
    const MemoryTable table = numbers(10000);
    PrintCommand c = command([](ReportPreviewDialog &) {});
    // Rejecting the settings ends the run before any progress is shown.
    c.setSettingsPresenter([](ReportSettingsDialog &d) {
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(c.run(table, nullptr));
    EXPECT_TRUE(progress.events.isEmpty());

    // Cancels the preparation of 10000 rows at its first progress step; run returns false and the
    // preview presenter is never called.
    progress.cancelAt = 1;
    EXPECT_FALSE(command([](ReportPreviewDialog &) {}).run(table, nullptr));
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(progress.open, 0);
}

} // namespace

// An export or the print preparation lets events run while it works (its progress dialog,
// repaints). What the user does in that time, even before the progress dialog shows after half a
// second, must not close or empty the data set the work reads: Ctrl+W, a tab's close button and
// F5 do nothing until the work has ended, and closing the main window waits for it.

#include "output/report_settings.h"
#include "output/widgets/export_command.h"
#include "output/widgets/export_dataset_dialog.h"
#include "output/widgets/output_commands.h"
#include "output/widgets/print_command.h"
#include "output/widgets/report_page_view.h"
#include "output/widgets/report_preview_dialog.h"
#include "output/widgets/report_settings_dialog.h"
#include "support/fake_export_prompts.h"
#include "support/folder_state.h"
#include "support/viewer_harness.h"
#include "widgetkit/progress_dialog_display.h"
#include "widgetkit/qscintilla.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTabBar>
#include <QTest>
#include <QWindow>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Enough rows that the export and the print preparation run long enough to let events through
// while they work; the export check expects kRows + 1 lines in the written file.
constexpr int kRows = 20000;

// Each way the user can try to close or refill the data set while the work runs; both tests try
// every road in turn, each on a new main window.
enum class Road { CtrlW, TabCloseButton, F5, CloseMainWindow };

// Gives SCOPED_TRACE its label, so a failure names the road that caused it.
const char *nameOf(Road road)
{
    switch (road) {
    case Road::CtrlW:
        return "Ctrl+W";
    case Road::TabCloseButton:
        return "the tab's close button";
    case Road::F5:
        return "F5";
    case Road::CloseMainWindow:
        return "closing the main window";
    }
    return "";
}

class OutputWhileInputArrives : public ViewerHarness
{
  protected:
    // Wires the harness's output services to this fixture's commands and replaces their dialogs.
    // The export dialog picks text output to out.txt and the settings dialog takes OK, and both
    // queue the user's input before they return, so the input arrives once the work itself lets
    // events run. The preview is not shown; only its page count is kept.
    OutputWhileInputArrives()
    {
        factory->services().output = &outputs;
        exporter.setDialogPresenter([this](ExportDatasetDialog &d) {
            d.selectFormat(ExportFormat::Text);
            d.fileNameEdit()->setText(path(QStringLiteral("out.txt")));
            d.accept();
            // Queued after accept, so the timer fires inside the export rather than inside the
            // dialog.
            queueRoad();
            return d.result();
        });
        printer.setSettingsPresenter([this](ReportSettingsDialog &d) {
            d.accept();
            queueRoad();
            return d.result();
        });
        printer.setPreviewPresenter([this](ReportPreviewDialog &preview) {
            previewPages = preview.pageView()->pageCount();
        });
    }

    /// A window with the package's table and, current, the local SQL result over all its rows.
    QueryWindow *windowWithLocalResult()
    {
        MemoryTable table;
        table.setFields({FieldDef::of("n", FieldType::Integer)});
        for (int i = 0; i < kRows; ++i)
            table.setInt(table.appendRow(), 0, i);
        start();
        QueryWindow *w = openWindow(writeTablePackage(QStringLiteral("numbers.rcb"), table));
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        w->sqlEditorControl()->setText(QStringLiteral("SELECT n FROM ds1"));
        main->runQuery();
        // The main window must be active for the key clicks queued later to reach the editor.
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        return w;
    }

    /// What the user does at the first moment the work lets events run.
    void queueRoad()
    {
        // A zero-time timer runs at the first event pass, which is the first moment the export or
        // preparation lets events run. It records whether the progress dialog was up yet, counts
        // the input, and then acts on the active query window.
        QTimer::singleShot(0, main.get(), [this] {
            const auto *dialog = main->findChild<QProgressDialog *>(QStringLiteral("frmProgress"));
            progressShownAtInput = dialog && dialog->isVisible();
            ++inputs;
            QueryWindow *w = qobject_cast<QueryWindow *>(main->activeQueryWindow());
            switch (road) {
            case Road::CtrlW:
                QTest::keyClick(w->sqlEditorControl(), Qt::Key_W, Qt::ControlModifier);
                break;
            case Road::TabCloseButton:
                QTest::mouseClick(
                    main->queryWindowTabs()->tabBar()->tabButton(0, QTabBar::RightSide),
                    Qt::LeftButton);
                break;
            case Road::F5:
                // The new text makes F5 run a one-row query, so a data set replaced under the work
                // would show as a row count other than kRows.
                w->sqlEditorControl()->setText(QStringLiteral("SELECT 1 AS n"));
                QTest::keyClick(w->sqlEditorControl(), Qt::Key_F5);
                break;
            case Road::CloseMainWindow:
                main->windowHandle()->close();
                break;
            }
        });
    }

    int localRowCount(QueryWindow *w) const
    {
        // Counts the rows the current results view holds; it stays at kRows only if no close or
        // rerun replaced the data set.
        return int(w->currentResultsView()->memData().rowCount());
    }

    FakeExportPrompts prompts;
    ProgressDialogDisplay progress;
    ExportCommand exporter{store, messages, prompts, progress};
    PrintCommand printer{path(QStringLiteral("reportsettings.ini")), messages, prompts, progress};
    OutputCommands outputs{exporter, printer};
    Road road = Road::CtrlW;
    int inputs = 0;
    // Starts true, so the check after the work fails if the queued input never ran.
    bool progressShownAtInput = true;
    // Starts at -1, so the check for more than 100 pages fails if the preview presenter never ran.
    int previewPages = -1;
};

TEST_F(OutputWhileInputArrives, AnExportFinishesOverTheDataSetItStartedWith)
{
    for (Road r : {Road::CtrlW, Road::TabCloseButton, Road::F5, Road::CloseMainWindow}) {
        SCOPED_TRACE(nameOf(r));
        road = r;
        // Reset on each pass, since one fixture serves all four roads.
        inputs = 0;
        prompts.information.clear();
        QueryWindow *w = windowWithLocalResult();
        ASSERT_NE(w, nullptr);
        // QPointer turns null if the window is deleted, so a close during the export shows as null
        // and not as a dangling pointer.
        const QPointer<QueryWindow> guarded(w);
        ASSERT_EQ(localRowCount(w), kRows);

        // trigger() returns only after the export has ended, including its event passes and the
        // queued input.
        w->findChild<QAction *>(QStringLiteral("actExport"))->trigger();

        EXPECT_EQ(inputs, 1);
        EXPECT_FALSE(progressShownAtInput) << "inside the half second before the dialog shows";
        ASSERT_FALSE(guarded.isNull()) << "the window was closed under the export";
        EXPECT_EQ(main->queryWindowTabs()->count(), 1);
        EXPECT_EQ(localRowCount(w), kRows) << "the data set was replaced under the export";
        // Exactly one information prompt, the one that reports the finished export, and its text
        // starts with "The ".
        ASSERT_EQ(prompts.information.size(), 1);
        EXPECT_TRUE(prompts.information[0].startsWith("The "))
            << prompts.information[0].toStdString();
        const QByteArray text = bytesOf(path(QStringLiteral("out.txt")));
        // Each line ends with the four bytes CR, NUL, LF, NUL; 20000 rows plus the caption give
        // 20001.
        EXPECT_EQ(text.count(QByteArrayView("\r\0\n\0", 4)), kRows + 1)
            << "every row and the caption line";
        // A close asked for during the export has not taken effect yet.
        EXPECT_TRUE(main->isVisible());

        // A close asked for during the work comes once the work has ended.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Only the close road hides the main window; the other three roads left nothing pending.
        EXPECT_EQ(main->isVisible(), r != Road::CloseMainWindow);
        // Destroys the main window, so the next road starts from a new one in
        // windowWithLocalResult.
        main.reset();
    }
}

TEST_F(OutputWhileInputArrives, ThePrintPreparationFinishesOverTheDataSetItStartedWith)
{
    for (Road r : {Road::CtrlW, Road::TabCloseButton, Road::F5, Road::CloseMainWindow}) {
        SCOPED_TRACE(nameOf(r));
        road = r;
        inputs = 0;
        previewPages = -1;
        QueryWindow *w = windowWithLocalResult();
        ASSERT_NE(w, nullptr);
        const QPointer<QueryWindow> guarded(w);

        // Unlike the export, the print preparation writes no file; its result is judged by the
        // preview's page count.
        w->findChild<QAction *>(QStringLiteral("actPrintGrid"))->trigger();

        EXPECT_EQ(inputs, 1);
        EXPECT_FALSE(progressShownAtInput);
        ASSERT_FALSE(guarded.isNull()) << "the window was closed under the preparation";
        EXPECT_EQ(localRowCount(w), kRows);
        EXPECT_GT(previewPages, 100) << "the preview shows the pages of every row";
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(main->isVisible(), r != Road::CloseMainWindow);
        main.reset();
    }
}

} // namespace

#include "output/widgets/print_command.h"

#include "output/export_fixture.h"
#include "output/report_settings.h"
#include "output/widgets/report_preview.h"
#include "output/widgets/report_settings_dialog.h"
#include "support/external_tool.h"
#include "support/fake_export_prompts.h"
#include "support/fake_message_service.h"
#include "support/fake_progress_display.h"

#include <QAction>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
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
    PrintCommand command()
    {
        PrintCommand c(dir.filePath(QStringLiteral("reportsettings.ini")), messages, prompts,
                       progress);
        c.setSettingsPresenter([this](ReportSettingsDialog &d) {
            if (portrait)
                d.portraitButton()->setChecked(true);
            d.accept();
            return d.result();
        });
        c.setPreviewPresenter([this](ReportPreview &p) {
            ++previews;
            zoomFactor = p.previewWidget()->zoomFactor();
            zoomMode = p.previewWidget()->zoomMode();
            dialogName = p.dialog()->objectName();
            orientation = p.printer()->pageLayout().orientation();
            p.previewWidget()->updatePreview();
            pageCount = p.previewWidget()->pageCount();
            if (!pdfName.isEmpty()) {
                prompts.saveAnswer = pdfName;
                p.exportPdfAction()->trigger();
            }
            hasExportAction =
                p.dialog()->findChild<QToolBar *>()->actions().contains(p.exportPdfAction());
        });
        return c;
    }

    QTemporaryDir dir;
    FakeMessageService messages;
    FakeExportPrompts prompts;
    FakeProgressDisplay progress;
    bool portrait = false;
    QString pdfName;
    int previews = 0;
    qreal zoomFactor = 0;
    QPrintPreviewWidget::ZoomMode zoomMode = QPrintPreviewWidget::FitToWidth;
    QString dialogName;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int pageCount = 0;
    bool hasExportAction = false;
};

TEST_F(PrintCommandTest, PreviewOpensAtFullSizeWithEveryPageInTheChosenOrientation)
{
    const MemoryTable table = numbers(100);
    ASSERT_TRUE(command().run(table, nullptr));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(dialogName, "frmPreview");
    EXPECT_EQ(zoomMode, QPrintPreviewWidget::CustomZoom);
    EXPECT_DOUBLE_EQ(zoomFactor, 1.0);
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    EXPECT_GT(pageCount, 1) << "100 rows do not fit one landscape page";
    EXPECT_TRUE(hasExportAction);

    portrait = true;
    const int landscapePages = pageCount;
    ASSERT_TRUE(command().run(table, nullptr));
    EXPECT_EQ(orientation, QPageLayout::Portrait);
    EXPECT_LT(pageCount, landscapePages) << "portrait pages hold more rows";
    EXPECT_EQ(progress.open, 0);
}

TEST_F(PrintCommandTest, ExportToPdfWritesTheSamePages)
{
    const QString pdftotext = ExternalTool::find(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    pdfName = dir.filePath(QStringLiteral("report"));
    const MemoryTable table = numbers(100);
    ASSERT_TRUE(command().run(table, nullptr));
    const QString file = pdfName + ".pdf";
    ASSERT_TRUE(QFileInfo::exists(file));
    const ExternalTool::Run run =
        ExternalTool::run(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    const QString text = QString::fromUtf8(run.out);
    EXPECT_TRUE(text.contains("99"));
    EXPECT_EQ(text.count('\f'), pageCount) << "one form feed per page";
    EXPECT_TRUE(prompts.information.isEmpty());
}

TEST_F(PrintCommandTest, CancellingTheSettingsOrThePreparationShowsNoPreview)
{
    const MemoryTable table = numbers(10000);
    PrintCommand c = command();
    c.setSettingsPresenter([](ReportSettingsDialog &d) {
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(c.run(table, nullptr));
    EXPECT_TRUE(progress.events.isEmpty());

    progress.cancelAt = 1;
    EXPECT_FALSE(command().run(table, nullptr));
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(progress.open, 0);
}

} // namespace

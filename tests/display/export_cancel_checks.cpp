// A long export cancelled on a real X display: the progress dialog comes up over its window, a
// click of the X server's pointer on its Cancel button (sent with xdotool, so it travels the
// whole way a user's click does) stops the export, and the file the export was to replace is
// still there, byte for byte, with nothing left beside it.

#include "core/memory_table.h"
#include "core/settings_store.h"
#include "output/widgets/export_command.h"
#include "output/widgets/export_dataset_dialog.h"
#include "support/fake_export_prompts.h"
#include "support/fake_message_service.h"
#include "support/folder_state.h"
#include "widgetkit/progress_dialog_display.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

constexpr qsizetype kRows = 1000000;
constexpr int kCancelAtStep = ProgressDialogDisplay::kSteps / 10; // 10 %

MemoryTable millionRows()
{
    MemoryTable t;
    t.setFields({FieldDef::of("n", FieldType::Integer), FieldDef::of("name", FieldType::String, 30),
                 FieldDef::of("ratio", FieldType::Float)});
    for (qsizetype i = 0; i < kRows; ++i) {
        const qsizetype r = t.appendRow();
        t.setInt(r, 0, i);
        t.setText(r, 1, QStringLiteral("customer %1").arg(i));
        t.setFloat(r, 2, i / 7.0);
    }
    return t;
}

/// Clicks at a point of the screen through the X server, as the user's pointer does.
bool clickOnScreen(const QPoint &global)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        return false;
    return QProcess::execute(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                       QString::number(global.x()), QString::number(global.y()),
                                       QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

TEST(RealDisplayExport, ACancelledMillionRowWorkbookLeavesTheOldFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    const QString target = dir.filePath(QStringLiteral("keep.xlsx"));
    const QByteArray old = "the workbook the user already had";
    ASSERT_TRUE(putBytes(target, old));
    const MemoryTable table = millionRows();

    QWidget owner;
    owner.setObjectName(QStringLiteral("owner"));
    owner.resize(800, 600);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    FakeMessageService messages;
    FakeExportPrompts prompts; // answers Yes to replacing keep.xlsx
    ProgressDialogDisplay progress;
    ExportCommand command(store, messages, prompts, progress);
    command.setDialogPresenter([&target](ExportDatasetDialog &d) {
        d.selectFormat(ExportFormat::Xlsx);
        d.fileNameEdit()->setText(target);
        d.accept();
        return d.result();
    });

    // Watches from inside the export's event processing for the dialog at 10 % and clicks.
    int valueAtClick = -1;
    bool clicked = false;
    QTimer watcher;
    watcher.setInterval(50);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *dialog = owner.findChild<QProgressDialog *>(QStringLiteral("frmProgress"));
        if (clicked || !dialog || !dialog->isVisible() || dialog->value() < kCancelAtStep)
            return;
        QAbstractButton *cancel = dialog->findChild<QAbstractButton *>();
        if (!cancel || !cancel->isVisible())
            return;
        valueAtClick = dialog->value();
        clicked = clickOnScreen(cancel->mapToGlobal(cancel->rect().center()));
    });
    watcher.start();
    QElapsedTimer elapsed;
    elapsed.start();
    const std::optional<ExportOutcome> outcome = command.run(table, &owner);
    watcher.stop();

    ASSERT_TRUE(clicked) << "the progress dialog never showed at 10 % on the screen";
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->status, ExportOutcome::Status::Canceled)
        << "clicked at " << valueAtClick << " of " << ProgressDialogDisplay::kSteps << ", after "
        << elapsed.elapsed() << " ms";
    EXPECT_LT(valueAtClick, ProgressDialogDisplay::kSteps);
    EXPECT_EQ(prompts.information, QStringList{"Data export was canceled by user."});
    EXPECT_EQ(bytesOf(target), old);
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"keep.xlsx", "settings.ini"}))
        << "nothing left beside it";
}

} // namespace

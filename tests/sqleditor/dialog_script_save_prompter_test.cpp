/*
 * Checks DialogScriptSavePrompter::saveScriptFile, which shows a modal save dialog and returns the
 * chosen path, or an empty string when cancelled. The dialog blocks the call, so whenDialogShows
 * queues the checks and the button press on a zero-delay timer that fires inside the dialog's own
 * event loop. The first call checks how the dialog is set up and that an existing name without
 * extension comes back unchanged. The second checks that the dialog reopens in the folder used
 * last.
 */
#include "sqleditor/widgets/dialog_script_save_prompter.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

/// Runs `act` on the file dialog once it is up (the dialog is modal, so this comes from a timer).
void whenDialogShows(const std::function<void(QFileDialog &)> &act)
{
    // act is captured by value because the timer fires after whenDialogShows has returned.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

TEST(DialogScriptSavePrompterTest, KeepsTheNameAsTypedAndAsksNothingAboutAnExistingFile)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("script"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    DialogScriptSavePrompter prompter;
    whenDialogShows([&](QFileDialog &dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("dlgSaveScript"));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // With overwrite confirmation off and no default suffix, accepting the existing "script"
        // asks nothing and adds no ".sql".
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
        EXPECT_EQ(dialog.nameFilters(), QStringList({"All files (*)", "SQL script file (*.sql)"}));
        EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("SQL script file (*.sql)"));
        EXPECT_TRUE(dialog.isSizeGripEnabled());
        dialog.setDirectory(dir.path());
        dialog.selectFile(existing);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    // This call returns only once the queued lambda has accepted the dialog.
    EXPECT_EQ(prompter.saveScriptFile(nullptr), existing);

    whenDialogShows([&](QFileDialog &dialog) {
        EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath())
            << "the last folder is kept";
        dialog.reject();
    });
    EXPECT_TRUE(prompter.saveScriptFile(nullptr).isEmpty()) << "cancelled";
}

} // namespace

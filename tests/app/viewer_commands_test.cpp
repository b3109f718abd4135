// The main window's package, SQLite and options commands through the program's own dialogs.

#include "app/widgets/help_service.h"
#include "app/widgets/viewer_commands.h"
#include "dialogs/widgets/options_dialog.h"
#include "output/widgets/export_to_db_wizard.h"
#include "packages/widgets/create_package_wizard.h"
#include "support/wizard_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

using Offer = std::tuple<int, int, qint64>;

// Flattens the wizard's offered result sets into (query window id, result set id, row count)
// tuples, keeping the wizard's row order.
QList<Offer> offersOf(DataSetWizard &wizard)
{
    QList<Offer> out;
    for (const DataSetOffer &row : wizard.memResultSets().rows())
        out.append({row.queryWindowId, row.resultSetId, row.rowCount});
    return out;
}

class ViewerCommandsTest : public WizardFixture
{
  protected:
    ViewerCommandsTest()
    {
        commands = std::make_unique<ViewerCommands>(store, shell, help, path("Updates/"));
        commands->setDialogServices({&options, &messages, &prompts});
        // Stands in for showing dialogs: records each one, lets the test inspect it and reports it
        // as rejected.
        commands->setPresenter([this](QDialog &dialog) {
            shown.append(&dialog);
            if (inspect)
                inspect(dialog);
            return int(QDialog::Rejected);
        });
        main->setCommands(commands.get());
    }

    void trigger(const char *action)
    {
        QAction *a = main->findChild<QAction *>(QLatin1String(action));
        ASSERT_NE(a, nullptr);
        // A disabled QAction ignores trigger(), so the action is enabled first regardless of what
        // the window set.
        a->setEnabled(true);
        a->trigger();
    }

    HelpService help{QString(), shell, messages};
    std::unique_ptr<ViewerCommands> commands;
    QList<QDialog *> shown;
    std::function<void(QDialog &)> inspect;
};

TEST_F(ViewerCommandsTest, PackageAndSqliteCommandsOfferEveryDataSetInTabOrder)
{
    openTwoWindows();
    // Three result sets of window 1 then the one of window 2, in tab order; both wizards must
    // offer this same list.
    const QList<Offer> expected = {{1, 1, 4}, {1, 2, 2}, {1, 3, 3}, {2, 1, 1}};
    QList<Offer> offered;
    QString name;
    QTabWidget *tabs = nullptr;
    QWidget *owner = nullptr;
    inspect = [&](QDialog &dialog) {
        // dynamic_cast on a reference throws std::bad_cast if the dialog is not a DataSetWizard.
        auto &wizard = dynamic_cast<DataSetWizard &>(dialog);
        offered = offersOf(wizard);
        name = wizard.objectName();
        tabs = wizard.queryWindowTabs();
        owner = wizard.parentWidget();
    };

    trigger("actCreateResultsSetPackage");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(name, "frmCreatePackage");
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(tabs, main->queryWindowTabs());
    EXPECT_EQ(owner, main.get());

    trigger("actExportToDB");
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(name, "frmExportToDB");
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(tabs, main->queryWindowTabs());
}

TEST_F(ViewerCommandsTest, OptionsCommandShowsTheDialogOverTheMainWindowOnTheLiveValues)
{
    // Compression 1 appears as Minimum in the list; choosing index 2 and pressing OK stores 3, as
    // the checks below expect.
    options.compression = 1;
    QString name;
    inspect = [&](QDialog &dialog) {
        auto &optionsDialog = dynamic_cast<OptionsDialog &>(dialog);
        name = optionsDialog.objectName();
        EXPECT_EQ(optionsDialog.ownerWindow(), main.get());
        optionsDialog.show();
        EXPECT_EQ(optionsDialog.compressionList()->currentText(), "Minimum");
        optionsDialog.compressionList()->setCurrentIndex(2);
        // OK writes the live option values itself, even though the presenter still returns
        // Rejected afterwards.
        optionsDialog.okButton()->click();
    };
    trigger("actOptions");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(name, "frmOptions");
    EXPECT_EQ(options.compression, 3);
}

} // namespace

// The SQLite export wizard driven offscreen over real query windows.

#include "core/format_byte_size.h"
#include "output/table_name_check.h"
#include "output/widgets/database_settings_page.h"
#include "output/widgets/export_to_db_wizard.h"
#include "support/timer_flush.h"
#include "support/wizard_fixture.h"
#include "widgetkit/data_set_selection_page.h"
#include "widgetkit/wizard_log_page.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <sqlite3.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

/// "name:count" for every table of the database, in name order.
QStringList tablesOf(const QString &file)
{
    // Opens the database read-only. A failed open is closed as well, since SQLite may still have
    // allocated a handle; the function then returns {"cannot open"}.
    sqlite3 *db = nullptr;
    QStringList out;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return {"cannot open"};
    }
    sqlite3_stmt *names = nullptr;
    // Lists the table names in name order, then counts each table's rows with a second statement.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1,
                       &names, nullptr);
    while (sqlite3_step(names) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(names, 0)));
        sqlite3_stmt *count = nullptr;
        const QByteArray sql = "SELECT count(*) FROM \"" + name.toUtf8() + "\"";
        sqlite3_prepare_v2(db, sql.constData(), -1, &count, nullptr);
        sqlite3_step(count);
        // Each entry reads "name:count", for example "Dataset2:2".
        out << name + ":" + QString::number(sqlite3_column_int64(count, 0));
        sqlite3_finalize(count);
    }
    sqlite3_finalize(names);
    sqlite3_close(db);
    return out;
}

class ExportToDbWizardTest : public WizardFixture
{
  protected:
    // Wires the fixture's settings store, prompts, message box and shell into the wizard. It then
    // offers the main window's data sets and query window tabs and shows the wizard, so page
    // buttons react as on screen.
    std::unique_ptr<ExportToDbWizard> makeWizard()
    {
        ExportToDbWizard::Services services;
        services.settings = &store;
        services.prompts = &prompts;
        services.messages = &messages;
        services.shell = &shell;
        auto wizard = std::make_unique<ExportToDbWizard>(services, main.get());
        wizard->addDataSets(main->dataSetCandidates());
        wizard->setQueryWindowTabs(main->queryWindowTabs());
        wizard->show();
        return wizard;
    }

    // Joins the grid's three columns with " | "; the first is the data set and the third the
    // proposed table name.
    static QStringList gridRows(const QTableWidget *grid)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, 0)->text() + " | " + grid->item(r, 1)->text() + " | " +
                       grid->item(r, 2)->text();
        return out;
    }

    // Clears every check, then ticks the listed nodes. Both numbers are 0-based: the query
    // window's top-level item, then the data set beneath it.
    static void checkOnly(ExportToDbWizard &w, const QList<std::pair<int, int>> &nodes)
    {
        w.selectionPage()->deselectAllButton()->click();
        for (const auto &[window, dataSet] : nodes)
            w.selectionPage()->tree()->topLevelItem(window)->child(dataSet)->setCheckState(
                0, Qt::Checked);
    }
};

TEST_F(ExportToDbWizardTest, TableNameGridProposesNamesAndRefusesEmptyAndDuplicateOnes)
{
    openTwoWindows();
    auto w = makeWizard();
    // Checks data sets 1 and 3 of the first window and data set 1 of the second.
    checkOnly(*w, {{0, 0}, {0, 2}, {1, 0}});
    w->next();
    ASSERT_EQ(w->currentId(), DataSetWizard::OptionsPage);
    DatabaseSettingsPage *page = w->settingsPage();
    QTableWidget *grid = page->tableNames();
    EXPECT_EQ(grid->objectName(), "grdTableNames");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Table name");
    // Data set 1 of the second window would repeat Dataset1: it gets its window's number.
    EXPECT_EQ(gridRows(grid), QStringList({"Data set 1 | 4 | Dataset1", "Data set 3 | 3 | Dataset3",
                                           "Data set 1 | 1 | Dataset1_2"}));
    // The editable name cell is tinted with the palette's tooltip base colour, and only that
    // column can be edited.
    EXPECT_EQ(grid->item(0, 2)->background().color(), page->palette().color(QPalette::ToolTipBase));
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->item(0, 2)->flags() & Qt::ItemIsEditable);

    // Next needs a file name; the options start as designed.
    EXPECT_FALSE(w->button(QWizard::NextButton)->isEnabled());
    page->fileNameEdit()->setText("  ");
    EXPECT_FALSE(w->button(QWizard::NextButton)->isEnabled());
    page->fileNameEdit()->setText(path("out.db"));
    EXPECT_TRUE(w->button(QWizard::NextButton)->isEnabled());
    EXPECT_FALSE(page->overwriteBox()->isChecked());
    EXPECT_TRUE(page->exclusiveBox()->isChecked());
    EXPECT_TRUE(page->synchronousOffBox()->isChecked());
    EXPECT_TRUE(page->dropTableBox()->isChecked());
    EXPECT_EQ(page->dropTableBox()->text(), "&Drop table if already exiists");

    // A name typed twice is refused on its second row.
    grid->item(2, 2)->setText("Dataset1");
    w->next();
    EXPECT_EQ(w->currentId(), DataSetWizard::OptionsPage);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].firstText, "Duplicate table name entered.");
    EXPECT_EQ(messages.shown[0].secondText, "The table name (Dataset1) has been used more than "
                                            "once.  Use unique names for your tables.");
    EXPECT_TRUE(messages.shown[0].beeped);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 2);

    // Names are compared ignoring case and surrounding spaces. " dataset1 " clashes with Dataset1
    // and "DATASET3" with Dataset3, and the message quotes the name exactly as typed.
    const std::pair<const char *, const char *> cases[] = {
        {" dataset1 ", "The table name ( dataset1 ) has been used more than once.  Use unique "
                       "names for your tables."},
        {"DATASET3", "The table name (DATASET3) has been used more than once.  Use unique names "
                     "for your tables."},
    };
    for (const auto &[name, text] : cases) {
        grid->item(2, 2)->setText(name);
        w->next();
        EXPECT_EQ(messages.shown.last().secondText, text);
        EXPECT_EQ(w->currentId(), DataSetWizard::OptionsPage);
    }
    // A blank name is reported with its data set's label, and the cursor moves to that row.
    grid->item(1, 2)->setText("   ");
    w->next();
    EXPECT_EQ(messages.shown.last().firstText, "No table name entered.");
    EXPECT_EQ(messages.shown.last().secondText, "Enter a table name for Data set 3");
    EXPECT_EQ(grid->currentRow(), 1);
    // Four messages in all: one duplicate, the two cases above and the blank name.
    EXPECT_EQ(messages.shown.size(), 4);

    grid->item(1, 2)->setText("nuts");
    grid->item(2, 2)->setText("salt");
    // Unique names go through to the complete page with no further message.
    w->next();
    EXPECT_EQ(w->currentId(), DataSetWizard::CompletePage);
    EXPECT_EQ(messages.shown.size(), 4);
}

TEST_F(ExportToDbWizardTest, TwoDataSetExportLogsEachStepAndOpensTheDatabase)
{
    openTwoWindows();
    auto w = makeWizard();
    // Data set 2 of the first window, then data set 1 of the second; the log exports them in that
    // order.
    checkOnly(*w, {{0, 1}, {1, 0}});
    w->next();
    DatabaseSettingsPage *page = w->settingsPage();
    const QString file = path("two.db");
    // Spaces around the file name are trimmed before use, as checked after the export.
    page->fileNameEdit()->setText("  " + file + " ");
    w->next();
    ASSERT_EQ(w->currentId(), DataSetWizard::CompletePage);
    // While the export has not run, Open database is off and Cancel is hidden.
    EXPECT_FALSE(w->openDatabaseButton()->isEnabled());
    EXPECT_FALSE(w->button(QWizard::CancelButton)->isVisible());
    // The export runs from the log page's timer; flushTimer fires it so the log and file exist
    // before the checks.
    ASSERT_TRUE(flushTimer(w->logPage()->exportTimer()));

    EXPECT_EQ(page->fileNameEdit()->text(), file);
    const QStringList expected = {"export started",
                                  "exporting into table: Dataset2...",
                                  "  completed.",
                                  "exporting into table: Dataset1...",
                                  "  completed.",
                                  "export completed",
                                  "database file name: " + file,
                                  "file size: " + formatByteSize(QFileInfo(file).size())};
    EXPECT_EQ(logMessages(w->logPage()->logEdit()), expected);
    // Dataset1 holds one row and Dataset2 two, the counts of the chosen data sets.
    EXPECT_EQ(tablesOf(file), QStringList({"Dataset1:1", "Dataset2:2"}));
    EXPECT_TRUE(w->button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(w->button(QWizard::FinishButton)->isEnabled());

    ASSERT_TRUE(w->openDatabaseButton()->isEnabled());
    w->openDatabaseButton()->click();
    // The fake desktop records the path it was asked to open.
    EXPECT_EQ(desktop.opened, QStringList{file});

    // Back and again with the old file replaced: a new log and only the tables of this run.
    w->back();
    // With overwrite on, the old file is deleted before the second run. Only "salt" and "veg"
    // remain afterwards, which shows the first run's tables went with it.
    page->overwriteBox()->setChecked(true);
    page->tableNames()->item(0, 2)->setText("veg");
    page->tableNames()->item(1, 2)->setText("salt");
    w->next();
    ASSERT_TRUE(flushTimer(w->logPage()->exportTimer()));
    const QStringList second = logMessages(w->logPage()->logEdit());
    ASSERT_GE(second.size(), 2);
    EXPECT_EQ(second[0], "export started");
    EXPECT_TRUE(second.contains("deleted existing database file: " + file));
    EXPECT_EQ(tablesOf(file), QStringList({"salt:1", "veg:2"}));
}

TEST_F(ExportToDbWizardTest, SettingsAreKeptInTheirSection)
{
    openTwoWindows();
    {
        auto w = makeWizard();
        w->next();
        DatabaseSettingsPage *page = w->settingsPage();
        page->fileNameEdit()->setText(path("kept.db"));
        page->overwriteBox()->setChecked(true);
        page->exclusiveBox()->setChecked(false);
        page->synchronousOffBox()->setChecked(false);
        page->dropTableBox()->setChecked(false);
        // Rejecting exports nothing, but the settings are stored by the time the wizard is
        // destroyed at the end of the block.
        w->reject();
    }
    // Keys are "frmExportToDB\" plus a control name and property. Each default given is the
    // opposite of the stored value, so a missing key fails.
    EXPECT_EQ(store.readString("frmExportToDB\\edtFileName_Text"), path("kept.db"));
    EXPECT_TRUE(store.readBoolean("frmExportToDB\\cbOverwrite_Checked", false));
    EXPECT_FALSE(store.readBoolean("frmExportToDB\\cbExclusive_Checked", true));
    EXPECT_FALSE(store.readBoolean("frmExportToDB\\cbSynchronousOff_Checked", true));
    EXPECT_FALSE(store.readBoolean("frmExportToDB\\cbDropTableIfExists_Checked", true));

    auto w = makeWizard();
    DatabaseSettingsPage *page = w->settingsPage();
    EXPECT_EQ(page->fileNameEdit()->text(), path("kept.db"));
    EXPECT_TRUE(page->overwriteBox()->isChecked());
    EXPECT_FALSE(page->exclusiveBox()->isChecked());
    EXPECT_FALSE(page->dropTableBox()->isChecked());
}

} // namespace

// With no program for the database and no file manager for its folder, "Open database" would do
// nothing at all: it says why instead.
TEST_F(ExportToDbWizardTest, OpenDatabaseThatNothingCanShowSaysWhy)
{
    openTwoWindows();
    auto w = makeWizard();
    checkOnly(*w, {{0, 0}});
    w->next();
    const QString file = path("one.db");
    w->settingsPage()->fileNameEdit()->setText(file);
    w->next();
    ASSERT_TRUE(flushTimer(w->logPage()->exportTimer()));
    ASSERT_TRUE(w->openDatabaseButton()->isEnabled());

    // Both opening the file and exploring its folder fail with NoAssociation.
    desktop.otherwise = ShellError::NoAssociation;
    desktop.exploreResult = ShellError::NoAssociation;
    messages.shown.clear();
    w->openDatabaseButton()->click();
    // The wizard tries the file first, then its folder, and only then shows a single message.
    EXPECT_EQ(desktop.opened, QStringList{file});
    EXPECT_EQ(desktop.explored, QStringList{ShellHelpers::folderPart(file)});
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].firstText, "Failed to open link");
    EXPECT_EQ(messages.shown[0].secondText,
              ShellHelpers::failureText(file, ShellHelpers::reasonText(ShellError::NoAssociation)));
}

TEST(TableNameCheck, ProposedNamesAreUniqueWhateverTheWindows)
{
    const QStringList sources = {"Data set 1", "Data set 2", "Data set 1", "Data set 1",
                                 "Data set 12"};
    // Spaces are dropped from the source name, and a repeated name gets "_" plus its window
    // number. The third "Data set 1" (window 2) becomes Dataset1_2 and the fourth (window 3)
    // Dataset1_3. "Data set 12" gives Dataset12, which does not clash with Dataset1.
    EXPECT_EQ(TableNameCheck::proposedNames(sources, {1, 1, 2, 3, 1}),
              QStringList({"Dataset1", "Dataset2", "Dataset1_2", "Dataset1_3", "Dataset12"}));
    // A name another rule could have made already gets a counter.
    EXPECT_EQ(
        TableNameCheck::proposedNames({"Data set 1", "Data set 1_2", "Data set 1"}, {1, 1, 2}),
        QStringList({"Dataset1", "Dataset1_2", "Dataset1_2_2"}));
    // check returns false for the proposed names, the result the test expects for a list that
    // needs no correction.
    EXPECT_FALSE(
        TableNameCheck::check(TableNameCheck::proposedNames(sources, {1, 1, 2, 3, 1}), sources));
}

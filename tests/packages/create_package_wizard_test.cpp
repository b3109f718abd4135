// The package wizard driven offscreen over real query windows.

#include "core/data_set_offers.h"
#include "core/format_byte_size.h"
#include "packages/package_file_name.h"
#include "packages/package_reader.h"
#include "packages/widgets/create_package_wizard.h"
#include "packages/widgets/output_file_options_page.h"
#include "query/widgets/notes_panel.h"
#include "query/widgets/results_view.h"
#include "support/cli_harness.h"
#include "support/fake_progress_display.h"
#include "support/file_size_limit.h"
#include "support/folder_state.h"
#include "support/timer_flush.h"
#include "support/wizard_fixture.h"
#include "support/zip_layout.h"
#include "widgetkit/data_set_selection_page.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/wizard_log_page.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

// Flattens the selection tree into one string per node: each window caption, then its data-set
// children indented by two spaces. A whole tree can then be checked with one QStringList
// comparison. Only the first two levels are read.
QStringList treeTexts(const QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *window = tree->topLevelItem(i);
        out << window->text(0);
        for (int j = 0; j < window->childCount(); ++j)
            out << "  " + window->child(j)->text(0);
    }
    return out;
}

// Makes wizards over the fixture's main window. Every wizard made in one test shares the same
// store, options, prompts and messages objects. Answers queued in prompts, and settings saved to
// store by one wizard, are still there when the next wizard is made.
class CreatePackageWizardTest : public WizardFixture
{
  protected:
    // Fills in the services from the fixture and parents the wizard to the main window. It then
    // offers the main window's data-set candidates and query-window tabs, and shows the wizard.
    // Progress stays null unless a test passes a display to watch the run.
    std::unique_ptr<CreatePackageWizard> makeWizard(ProgressDisplay *progress = nullptr)
    {
        CreatePackageWizard::Services services;
        services.settings = &store;
        services.options = &options;
        services.prompts = &prompts;
        services.messages = &messages;
        services.progress = progress;
        auto wizard = std::make_unique<CreatePackageWizard>(services, main.get());
        wizard->addDataSets(main->dataSetCandidates());
        wizard->setQueryWindowTabs(main->queryWindowTabs());
        wizard->show();
        return wizard;
    }

    // Both indexes are zero-based. For example, (0, 1) is the second data set under the first
    // window's node.
    static QTreeWidgetItem *dataSetNode(CreatePackageWizard &w, int window, int dataSet)
    {
        return w.selectionPage()->tree()->topLevelItem(window)->child(dataSet);
    }

    // The Next button's enabled state is how these tests read whether the current page counts as
    // complete.
    static bool nextEnabled(CreatePackageWizard &w)
    {
        return w.button(QWizard::NextButton)->isEnabled();
    }

    /// From the options page: the file name typed, Next, and the run the timer starts.
    void runTo(CreatePackageWizard &w, const QString &fileName)
    {
        // In a void helper, a failed ASSERT returns only from the helper and not from the calling
        // test. The caller goes on after it, with the failure already recorded.
        ASSERT_EQ(w.currentId(), DataSetWizard::OptionsPage);
        w.optionsPage()->fileNameEdit()->setText(fileName);
        w.next();
        ASSERT_EQ(w.currentId(), DataSetWizard::CompletePage);
        // Fires the export timer at once, so the run finishes before runTo returns instead of
        // after the page's pause.
        ASSERT_TRUE(flushTimer(w.logPage()->exportTimer()));
    }

    /// Reads a written package back: data sets, cell notes and comments.
    struct ReadBack {
        // Data sets the reader delivered, in delivery order.
        std::vector<PackageDataSet> dataSets;
        // Notes, comments and counts the reader fills in beside the data sets.
        PackageReader::Extras extras;
    };
    // Uses a fresh TableStore for each read and moves every delivered data set into the result. A
    // failed read is only an EXPECT with the reader's error text, so the caller still gets
    // whatever was delivered before the failure.
    ReadBack readBack(const QString &file, const QByteArray &password = {})
    {
        ReadBack back;
        auto tables = TableStore::create();
        PackageReader::Callbacks callbacks;
        callbacks.dataSetRead = [&](PackageDataSet &d) {
            back.dataSets.push_back(std::move(d));
            return true;
        };
        const PackageReader::Result result =
            PackageReader().read(file, password, *tables, callbacks, back.extras);
        EXPECT_TRUE(result.ok()) << result.errorText.toStdString();
        return back;
    }
};

TEST_F(CreatePackageWizardTest, TreeOffersEveryDataSetCheckedAndCountsTheChecks)
{
    // The two windows hold four data sets: three in the first window (4, 2 and 3 rows) and one in
    // the second (1 row).
    openTwoWindows();
    auto w = makeWizard();
    QTreeWidget *tree = w->selectionPage()->tree();
    EXPECT_EQ(tree->objectName(), "tvResultSets");
    // Captions name each window's file, and each data set shows its row count. The count is not
    // made plural, so one row reads "1 rows".
    EXPECT_EQ(treeTexts(tree),
              QStringList({"Query window 1 (first.rcb)", "  Data set 1 (4 rows)",
                           "  Data set 2 (2 rows)", "  Data set 3 (3 rows)",
                           "Query window 2 (second.rcb)", "  Data set 1 (1 rows)"}));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    const QLabel *counter = w->selectionPage()->counter();
    // All four data sets start checked, so Next is enabled at once.
    EXPECT_EQ(counter->text(), "4 data sets selected");
    EXPECT_TRUE(nextEnabled(*w));

    // A window whose data sets are partly or all unchecked shows it; the counter follows.
    dataSetNode(*w, 0, 1)->setCheckState(0, Qt::Unchecked);
    // Unchecking one child leaves the window node partly checked, and the counter drops from 4 to
    // 3.
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(counter->text(), "3 data sets selected");
    // Unchecking the window node unchecks all its children. Only the second window's single data
    // set stays checked, and the counter switches to the singular "1 data set".
    tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dataSetNode(*w, 0, 2)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(counter->text(), "1 data set selected");
    EXPECT_TRUE(nextEnabled(*w));

    w->selectionPage()->deselectAllButton()->click();
    EXPECT_EQ(counter->text(), "0 data sets selected");
    // With nothing checked the selection page is incomplete, so Next turns off.
    EXPECT_FALSE(nextEnabled(*w));

    w->selectionPage()->selectAllButton()->click();
    EXPECT_EQ(counter->text(), "4 data sets selected");
    // Select All rechecks every child of the first window, not just its node.
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(dataSetNode(*w, 0, j)->checkState(0), Qt::Checked);
    EXPECT_TRUE(nextEnabled(*w));
}

TEST_F(CreatePackageWizardTest, NextOnTheOptionsPageNeedsANameAndMatchingPasswords)
{
    openTwoWindows();
    auto w = makeWizard();
    // Moves from the selection page, with all four data sets checked, to the options page.
    w->next();
    OutputFileOptionsPage *page = w->optionsPage();
    struct Case {
        const char *name;
        bool encrypt;
        const char *pw1;
        const char *pw2;
        bool enabled;
    };
    // The name is trimmed, so blanks count as empty while " out " passes. With encryption on, both
    // passwords must be non-empty and must match case-sensitively. With encryption off, the
    // password fields are ignored even when they differ.
    const Case cases[] = {
        {"", false, "", "", false},
        {"   ", false, "", "", false},
        {" out ", false, "", "", true},
        {"out", true, "", "", false},
        {"out", true, "secret", "", false},
        {"out", true, "secret", "Secret", false},
        {"out", true, "secret", "secret", true},
        {"", true, "secret", "secret", false},
        {"out", false, "secret", "other", true},
    };
    for (const Case &c : cases) {
        // The name is set last, so Next's state is judged after every field of the row has
        // changed.
        page->encryptBox()->setChecked(c.encrypt);
        page->passwordEdit()->setText(c.pw1);
        page->confirmationEdit()->setText(c.pw2);
        page->fileNameEdit()->setText(c.name);
        EXPECT_EQ(nextEnabled(*w), c.enabled)
            << "'" << c.name << "' " << c.encrypt << " '" << c.pw1 << "' '" << c.pw2 << "'";
        // The password, confirmation and encryption-form controls are enabled exactly while the
        // encrypt box is checked.
        EXPECT_EQ(page->passwordEdit()->isEnabled(), c.encrypt);
        EXPECT_EQ(page->confirmationEdit()->isEnabled(), c.encrypt);
        EXPECT_EQ(page->encryptionList()->isEnabled(), c.encrypt);
    }
    EXPECT_EQ(page->passwordEdit()->echoMode(), QLineEdit::Password);
    // Changing fields only switches Next on and off. No warning appears until validatePage runs.
    EXPECT_TRUE(prompts.warnings.isEmpty());
    // The check that guards the page itself, for a name of blanks.
    page->fileNameEdit()->setText("  ");
    // validatePage refuses a blank name by itself, even though Next would already be off, and
    // shows exactly one warning.
    EXPECT_FALSE(page->validatePage());
    EXPECT_EQ(prompts.warnings, QStringList{"Enter the output file name."});
}

TEST(PackageFileNameTest, AppendsRcbUnlessTheExtensionIsRcbInAnyCase)
{
    // ".rcb" is added unless the last suffix of the final path component is "rcb" in any case. An
    // ".rcb" earlier in the name or in a folder name does not count. A trailing dot still gets the
    // extension, so "out." becomes "out..rcb". Both slash kinds separate folders.
    const std::pair<const char *, const char *> cases[] = {
        {"out", "out.rcb"},
        {"out.rcb", "out.rcb"},
        {"out.RCB", "out.RCB"},
        {"out.Rcb", "out.Rcb"},
        {"out.txt", "out.txt.rcb"},
        {"out.rcb.bak", "out.rcb.bak.rcb"},
        {"out.", "out..rcb"},
        {"/tmp/a.rcb/out", "/tmp/a.rcb/out.rcb"},
        {"C:\\data.rcb\\out", "C:\\data.rcb\\out.rcb"},
        {"outrcb", "outrcb.rcb"},
    };
    // The typed name is streamed on failure, so a failing row names itself.
    for (const auto &[typed, written] : cases)
        EXPECT_EQ(PackageFileName::outputName(typed), written) << typed;
}

TEST_F(CreatePackageWizardTest, ExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    openTwoWindows();
    auto w = makeWizard();
    w->next();
    // The file exists before the wizard asks, so the next Next must raise the overwrite question.
    const QString target = path("exists.rcb");
    writeFile(target, "old");

    // The question names the file that will be written, with its added extension.
    prompts.answers = {false};
    // The typed name has no extension. The question below shows it with ".rcb" added, as target.
    w->optionsPage()->fileNameEdit()->setText(path("exists"));
    w->next();
    EXPECT_EQ(
        prompts.questions,
        QStringList{QString("The file (%1) exists.  Do you want to overwrite it?").arg(target)});
    // Answering No keeps the wizard on the options page and leaves the file in place.
    EXPECT_EQ(w->currentId(), DataSetWizard::OptionsPage);
    EXPECT_TRUE(QFileInfo::exists(target));

    // A file that cannot be deleted (here a folder) is retried once after two seconds.
    ASSERT_TRUE(QDir().mkpath(path("folder.rcb/inside")));
    // The name already ends in ".rcb", so it is used as typed.
    w->optionsPage()->fileNameEdit()->setText(path("folder.rcb"));
    w->next();
    // Exactly one 2000 ms pause comes before the single retry. Then a notice asks for another name
    // and the page stays.
    EXPECT_EQ(prompts.pauses, QList<int>{2000});
    EXPECT_EQ(prompts.notices,
              QStringList{QString("Rowcrate Viewer could not delete the file (%1).  Please enter "
                                  "another file name.")
                              .arg(path("folder.rcb"))});
    EXPECT_EQ(w->currentId(), DataSetWizard::OptionsPage);

    // One that goes away during the wait lets the wizard go on.
    prompts.duringPause = [this] { QDir(path("folder.rcb")).removeRecursively(); };
    w->next();
    // A second pause is recorded, but no second notice, and the wizard moves on to the last page.
    EXPECT_EQ(prompts.pauses, QList<int>({2000, 2000}));
    EXPECT_EQ(prompts.notices.size(), 1);
    EXPECT_EQ(w->currentId(), DataSetWizard::CompletePage);
    ASSERT_TRUE(flushTimer(w->logPage()->exportTimer()));
    // The run wrote a regular file where the folder was.
    EXPECT_TRUE(QFileInfo(path("folder.rcb")).isFile());

    // Yes removes the old file; the new package takes its place.
    w->back();
    w->optionsPage()->fileNameEdit()->setText(target);
    w->next();
    // Four questions were asked in all: exists.rcb, folder.rcb twice, and exists.rcb again. Each
    // Next on an existing name asks again.
    EXPECT_EQ(prompts.questions.size(), 4);
    ASSERT_TRUE(flushTimer(w->logPage()->exportTimer()));
    // The old file held 3 bytes, so a size above 100 shows the package replaced it.
    EXPECT_GT(QFileInfo(target).size(), 100);
}

TEST_F(CreatePackageWizardTest, YesKeepsTheOldPackageUntilTheNewOneIsComplete)
{
    openTwoWindows();
    auto w = makeWizard();
    w->next();
    const QString target = path("kept.rcb");
    // The target holds known bytes, so any change to it can be seen byte for byte.
    ASSERT_TRUE(putBytes(target, "the old package"));
    prompts.answers = {true};
    w->optionsPage()->fileNameEdit()->setText(target);
    w->next();
    ASSERT_EQ(w->currentId(), DataSetWizard::CompletePage);
    EXPECT_EQ(bytesOf(target), "the old package") << "agreeing deletes nothing yet";

    // A run that cannot write its package (a full disk) leaves the old one.
    {
        // The limit is smaller than the package needs, so this run cannot finish writing.
        const FileSizeLimit diskFull(2048);
        ASSERT_TRUE(diskFull.active());
        ASSERT_TRUE(flushTimer(w->logPage()->exportTimer()));
    }
    // The failed run shows exactly one message.
    EXPECT_EQ(messages.shown.size(), 1) << "the failure is reported";
    EXPECT_EQ(bytesOf(target), "the old package");
    // No side file whose name starts with "kept.rcb." is left in the folder after the failed run.
    EXPECT_TRUE(entriesOf(m_dir.path()).filter("kept.rcb.").isEmpty())
        << entriesOf(m_dir.path()).join(' ').toStdString();

    // Another try with room to write replaces it.
    w->back();
    w->next();
    ASSERT_TRUE(flushTimer(w->logPage()->exportTimer()));
    // All four data sets are still checked, so all four are in the package.
    EXPECT_EQ(readBack(target).dataSets.size(), 4u);
}

TEST_F(CreatePackageWizardTest, TheRunShowsItsProgressAndCancelKeepsTheOldPackage)
{
    openTwoWindows();
    FakeProgressDisplay progress;
    // The fake display records begin, end, advances and the last done and total values the run
    // reports.
    auto w = makeWizard(&progress);
    w->next();
    const QString target = path("kept.rcb");
    ASSERT_TRUE(putBytes(target, "the old package"));
    prompts.answers = {true};

    // Cancelled once the second data set is copied.
    progress.cancelAt = 2;
    runTo(*w, target);
    // The begin event carries the label and a total of 2000. The end event closes the run even
    // though it was cancelled.
    EXPECT_EQ(progress.events, QStringList({"begin Creating package... 2000", "end"}));
    // Two advances, one for each data set copied before the cancel.
    EXPECT_EQ(progress.advances, 2);
    // The fourth log line is the cancel message. It follows "export started" and two "creating
    // data set" lines.
    EXPECT_EQ(logMessages(w->logPage()->logEdit()).value(3), "export cancelled");
    EXPECT_TRUE(messages.shown.isEmpty()) << "a cancel is no error";
    EXPECT_EQ(bytesOf(target), "the old package");
    EXPECT_TRUE(entriesOf(m_dir.path()).filter("kept.rcb.").isEmpty())
        << entriesOf(m_dir.path()).join(' ').toStdString();

    // Run to the end: the bar only moves forward, through every copied row.
    w->back();
    // Resets the fake display for the second run. lastDone starts at -1, so the first value
    // recorded comes from this run.
    progress.cancelAt = 0;
    progress.advances = 0;
    progress.lastDone = -1;
    std::vector<qint64> shown;
    FakeProgressDisplay *display = &progress;
    // Records lastDone each time the log changes, so the progress value can be checked against the
    // order of the log lines.
    QObject::connect(w->logPage()->logEdit(), &QPlainTextEdit::textChanged,
                     [&] { shown.push_back(display->lastDone); });
    prompts.answers = {true};
    w->next();
    ASSERT_TRUE(flushTimer(w->logPage()->exportTimer()));
    EXPECT_GE(progress.advances, 4) << "one report per data set copied, then the archive's";
    // With a total of 2000, copying every row brings lastDone to at least 1000, half the bar. The
    // archive step reports the rest.
    EXPECT_GE(progress.lastDone, 1000) << "every row copied: half the bar";
    EXPECT_EQ(progress.lastTotal, 2000);
    // The recorded progress never goes backwards from one log line to the next.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(readBack(target).dataSets.size(), 4u);
}

// "< Back", "Finish" and closing the window wait while the last page runs, also in the pause
// before its timer starts the run: the run never writes behind another page or a closed wizard.
TEST_F(CreatePackageWizardTest, TheLastPageCannotBeLeftBeforeItsRunHasEnded)
{
    openTwoWindows();
    auto w = makeWizard();
    w->next();
    w->optionsPage()->fileNameEdit()->setText(path("out.rcb"));
    w->next();
    ASSERT_EQ(w->currentId(), DataSetWizard::CompletePage);
    // The timer is still pending, so the run has not begun yet.
    ASSERT_TRUE(w->logPage()->exportTimer()->isActive()) << "inside the pause";

    // Back, Finish, Escape and closing the window are all tried during the pause. None of them may
    // leave the page or the wizard.
    QTest::mouseClick(w->button(QWizard::BackButton), Qt::LeftButton);
    EXPECT_EQ(w->currentId(), DataSetWizard::CompletePage);
    QTest::mouseClick(w->button(QWizard::FinishButton), Qt::LeftButton);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    w->windowHandle()->close();
    EXPECT_TRUE(w->isVisible());
    // The dialog's result is still 0, as it was before any of those attempts.
    EXPECT_EQ(w->result(), 0);

    ASSERT_TRUE(flushTimer(w->logPage()->exportTimer()));
    EXPECT_EQ(w->currentId(), DataSetWizard::CompletePage);
    // Once flushed, the run took place on the same page, and its log starts with "export started".
    EXPECT_EQ(logMessages(w->logPage()->logEdit()).value(0), "export started");
    EXPECT_TRUE(QFileInfo::exists(path("out.rcb")));
    ASSERT_TRUE(w->button(QWizard::FinishButton)->isEnabled());
    QTest::mouseClick(w->button(QWizard::FinishButton), Qt::LeftButton);
    // With the run over, Finish closes the wizard and accepts it.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(CreatePackageWizardTest, WritesTheCheckedDataSetsNumberedWithoutGapsAndLogsEachStep)
{
    openTwoWindows();
    auto w = makeWizard();
    dataSetNode(*w, 0, 1)->setCheckState(0, Qt::Unchecked); // veg
    w->next();
    w->optionsPage()->commentsEdit()->setPlainText("made by the wizard");

    // "< Back" and "Finish" stay off while the run logs.
    QList<std::pair<bool, bool>> buttonsWhileLogging;
    QObject::connect(w->logPage()->logEdit(), &QPlainTextEdit::textChanged, [&] {
        buttonsWhileLogging.append({w->button(QWizard::BackButton)->isEnabled(),
                                    w->button(QWizard::FinishButton)->isEnabled()});
    });
    // The last page waits 200 ms before its timer starts the run.
    EXPECT_EQ(w->logPage()->exportTimer()->interval(), 200);
    const QString file = path("picked.rcb");
    // The name is given without an extension. The field below shows it with ".rcb" added.
    runTo(*w, path("picked"));

    EXPECT_EQ(w->optionsPage()->fileNameEdit()->text(), file);
    // Three "creating data set" lines, because veg is unchecked. The saving steps follow in a
    // fixed order, and the last line gives the written file's size.
    const QStringList expected = {"export started",
                                  "creating data set 1...",
                                  "creating data set 2...",
                                  "creating data set 3...",
                                  "saving consolidated data sets...",
                                  "saving notes...",
                                  "saving summary...",
                                  "saving comments...",
                                  "export completed",
                                  QString("file (%1) created successfully").arg(file),
                                  "file size: " + formatByteSize(QFileInfo(file).size())};
    EXPECT_EQ(logMessages(w->logPage()->logEdit()), expected);
    ASSERT_FALSE(buttonsWhileLogging.isEmpty());
    // In every state captured while the run logged, both Back and Finish were off.
    for (const auto &[back, finish] : buttonsWhileLogging) {
        EXPECT_FALSE(back);
        EXPECT_FALSE(finish);
    }
    EXPECT_TRUE(w->button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(w->button(QWizard::FinishButton)->isEnabled());
    // After the run, Back and Finish are on again and Cancel is hidden.
    EXPECT_FALSE(w->button(QWizard::CancelButton)->isVisible());
    EXPECT_TRUE(messages.shown.isEmpty());

    // fruit, nuts and salt as data sets 0, 1, 2; without "Include SQL query" no SQL at all.
    const MemoryTable summary = readEntryTable(file, "summary");
    ASSERT_EQ(summary.rowCount(), 3);
    const QStringList notesTexts = {"", "nut notes", ""};
    for (int r = 0; r < 3; ++r) {
        // Column 0 numbers the package's data sets 0, 1 and 2 without a gap, although the second
        // source data set was skipped. Column 1 holds each data set's notes, and column 2 the SQL,
        // which is NULL here.
        EXPECT_EQ(summary.intValue(r, 0), r);
        EXPECT_EQ(summary.displayText(r, 1), notesTexts[r]);
        EXPECT_TRUE(summary.isNull(r, 2)) << r;
    }
    // The note of the window's data set 3 (its resultsetid 2) sits at package position 1.
    const MemoryTable notes = readEntryTable(file, "notes");
    ASSERT_EQ(notes.rowCount(), 1);
    EXPECT_EQ(notes.intValue(0, 1), 1);
    EXPECT_EQ(notes.intValue(0, 2), 2);
    EXPECT_EQ(notes.intValue(0, 3), 0);
    // Note text is kept with its CRLF line end.
    EXPECT_EQ(notes.displayText(0, 4), "salted\r\n");

    const ReadBack back = readBack(file);
    ASSERT_EQ(back.dataSets.size(), 3u);
    // Row 3 of the first data set is its last of four rows.
    EXPECT_EQ(back.dataSets[0].table.displayText(3, 0), "plum");
    EXPECT_EQ(back.dataSets[1].table.displayText(2, 0), "walnut");
    EXPECT_EQ(back.dataSets[2].table.displayText(0, 0), "sea salt");
    // The comments typed on the options page come back through the reader's extras.
    EXPECT_EQ(back.extras.comments, "made by the wizard");

    // Back, a smaller selection and the same name: the new package holds that run only.
    w->back();
    w->back();
    EXPECT_EQ(w->currentId(), DataSetWizard::SelectPage);
    w->selectionPage()->deselectAllButton()->click();
    dataSetNode(*w, 1, 0)->setCheckState(0, Qt::Checked); // salt
    w->next();
    // This run includes SQL, so the one data set carries its query.
    w->optionsPage()->includeSqlBox()->setChecked(true);
    runTo(*w, file);
    const ReadBack again = readBack(file);
    ASSERT_EQ(again.dataSets.size(), 1u);
    EXPECT_EQ(again.dataSets[0].table.displayText(0, 0), "sea salt");
    EXPECT_EQ(again.dataSets[0].sql, "SELECT * FROM salt");
    // Salt has no cell note, so the notes table is written with no rows.
    EXPECT_EQ(readEntryTable(file, "notes").rowCount(), 0);
    EXPECT_EQ(readEntryTable(file, "summary").rowCount(), 1);
    // The wizard's table store holds only ds1.nx1, so the first run's three table files are gone.
    EXPECT_EQ(QDir(w->tableStore()->tableFolder()).entryList(QDir::Files).filter(".nx1"),
              QStringList{"ds1.nx1"});
}

TEST_F(CreatePackageWizardTest, WrittenPackageReopensWithTheSameDataNotesLayoutAndComments)
{
    openTwoWindows();
    // The source view sorted by qty descending with the name column narrowed.
    ResultsView *source = window1->dataSet(3)->view;
    // Sorts by field 1 in descending order and narrows column 0 to 37 pixels. The layout is
    // captured before the wizard runs, to compare with the reopened copy.
    source->sortByField(1, false);
    source->grid()->setColumnWidth(0, 37);
    const ColumnLayout sourceLayout = source->columnLayout();

    auto w = makeWizard();
    w->selectionPage()->deselectAllButton()->click();
    // Node index 2 under the first window is the same data set as window1->dataSet(3) above.
    dataSetNode(*w, 0, 2)->setCheckState(0, Qt::Checked); // nuts
    w->next();
    w->optionsPage()->includeSqlBox()->setChecked(true);
    w->optionsPage()->commentsEdit()->setPlainText("line one\nline two");
    runTo(*w, path("again.rcb"));
    // Accepting closes the wizard before the package is opened as a new window.
    w->accept();

    QueryWindow *reopened = open(path("again.rcb"));
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened, window1);
    // Three tabs: the two source windows plus the reopened package.
    EXPECT_EQ(main->queryWindowTabs()->count(), 3);
    ResultsView *view = reopened->dataSet(1)->view;
    ASSERT_NE(view, nullptr);
    // Rows come in the order the grid showed them, with their own identifiers.
    ASSERT_EQ(view->rowCount(), 3);
    QStringList names;
    for (qsizetype r = 0; r < view->rowCount(); ++r)
        names << view->memData().displayText(view->memData().rowAt(r), 0);
    EXPECT_EQ(names, QStringList({"walnut", "pecan", "almond"}));
    EXPECT_EQ(view->sqlText(), "SELECT * FROM nuts");
    EXPECT_EQ(view->dataSetNotes(), "nut notes");
    EXPECT_EQ(view->columnLayout().toIni(), sourceLayout.toIni());
    EXPECT_EQ(view->grid()->columnWidth(0), 37);
    const auto note = reopened->notesPanel()->cellNotes().find({0, 2, 0});
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->text, "salted\r\n");
    // Package comments open in the SQL editor as a block comment, with each line indented by a
    // tab.
    EXPECT_EQ(reopened->sqlEditorControl()->text(), "/*\n\tline one\n\tline two\n*/");
}

TEST_F(CreatePackageWizardTest, SettingsAreKeptWithoutThePasswords)
{
    openTwoWindows();
    {
        auto w = makeWizard();
        w->next();
        OutputFileOptionsPage *page = w->optionsPage();
        page->fileNameEdit()->setText(path("kept.rcb"));
        page->includeSqlBox()->setChecked(true);
        page->encryptBox()->setChecked(true);
        page->passwordEdit()->setText("hush");
        page->confirmationEdit()->setText("hush");
        // Rejecting the wizard still saves its settings.
        w->reject();
    }
    // Each control's setting is stored under "frmCreatePackage\\" with the control's name and
    // property.
    EXPECT_EQ(store.readString("frmCreatePackage\\edtFileName_Text"), path("kept.rcb"));
    EXPECT_TRUE(store.readBoolean("frmCreatePackage\\cbIncludeSQL_Checked", false));
    EXPECT_TRUE(store.readBoolean("frmCreatePackage\\cbEncrypt_Checked", false));
    EXPECT_TRUE(store.hasValue("frmCreatePackage\\NormPos"));
    QFile file(store.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The password appears nowhere in the settings file.
    EXPECT_FALSE(file.readAll().contains("hush"));

    auto w = makeWizard();
    EXPECT_EQ(w->optionsPage()->fileNameEdit()->text(), path("kept.rcb"));
    EXPECT_TRUE(w->optionsPage()->includeSqlBox()->isChecked());
    // The encrypt box comes back checked, but the password field is empty, so the user types the
    // password again.
    EXPECT_TRUE(w->optionsPage()->encryptBox()->isChecked());
    EXPECT_TRUE(w->optionsPage()->passwordEdit()->text().isEmpty());
}

TEST_F(CreatePackageWizardTest, StrongEncryptionWritesAnAesPackageThatReadsBackWithItsPassword)
{
    openTwoWindows();
    // The wizard is made after this change, so it writes with compression setting 3.
    options.compression = 3;
    auto w = makeWizard();
    w->next();
    OutputFileOptionsPage *page = w->optionsPage();
    // The compatible form is the default, at index 0.
    EXPECT_EQ(page->encryptionList()->currentText(), "Compatible (ZIP 2.0)");
    page->encryptBox()->setChecked(true);
    page->encryptionList()->setCurrentIndex(1);
    EXPECT_EQ(page->encryptionList()->currentText(), "Strong (AES-256)");
    // A non-ASCII password. The read below passes its UTF-8 bytes.
    page->passwordEdit()->setText("s\u00e9same");
    page->confirmationEdit()->setText("s\u00e9same");
    runTo(*w, path("strong.rcb"));
    EXPECT_TRUE(logMessages(w->logPage()->logEdit()).contains("export completed"));

    ZipArchiveReader zip;
    ASSERT_TRUE(zip.open(path("strong.rcb")).ok());
    for (const ZipArchiveReader::Entry &entry : zip.entries())
        EXPECT_TRUE(entry.encrypted) << entry.name.toStdString();
    QByteArray bytes;
    // Without a password the summary entry cannot be unpacked.
    EXPECT_EQ(zip.extract("summary", bytes, ZipArchiveReader::NoLimit).error,
              ZipError::NeedsPassword);
    // The package reads back with the UTF-8 bytes of the same password.
    const ReadBack back = readBack(path("strong.rcb"), QString("s\u00e9same").toUtf8());
    EXPECT_EQ(back.dataSets.size(), 4u);
}

// The note under the encryption choice describes the form chosen.
TEST_F(CreatePackageWizardTest, TheEncryptionNoteFollowsTheChosenForm)
{
    openTwoWindows();
    auto w = makeWizard();
    w->next();
    OutputFileOptionsPage *page = w->optionsPage();
    const auto *note = page->findChild<QLabel *>(QStringLiteral("lblEncryptionNote"));
    ASSERT_NE(note, nullptr);
    // The note is first read with the default compatible form chosen.
    const QString compatible = note->text();
    EXPECT_TRUE(compatible.startsWith("The compatible form")) << compatible.toStdString();
    page->encryptBox()->setChecked(true);
    page->encryptionList()->setCurrentIndex(1);
    EXPECT_TRUE(note->text().startsWith("The strong form")) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains("AES-256"));
    page->encryptionList()->setCurrentIndex(0);
    // Choosing the compatible form again brings back exactly the first text.
    EXPECT_EQ(note->text(), compatible);
}

TEST_F(CreatePackageWizardTest, CompressionOptionChoosesTheDeflateLevelAndZeroCountsAsNormal)
{
    openTwoWindows();
    // General-purpose flag bits 2..1 of a deflated entry: 2 maximum, 0 normal, 2 fast.
    const std::pair<int, int> cases[] = {{1, 4}, {2, 0}, {3, 2}, {0, 0}, {7, 0}};
    for (const auto &[setting, flags] : cases) {
        options.compression = setting;
        // A new wizard is made for each setting, so each run reads the option that was just set.
        auto w = makeWizard();
        w->next();
        const QString file = path(QString("level%1.rcb").arg(setting));
        runTo(*w, file);
        QFile bytes(file);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        const auto layout = ZipLayout::parse(bytes.readAll());
        ASSERT_TRUE(layout.has_value());
        int deflated = 0;
        for (const ZipLayout::Entry &entry : layout->entries) {
            // Method 8 is deflate. Entries stored without compression carry no level bits and are
            // skipped.
            if (entry.method != 8)
                continue;
            ++deflated;
            EXPECT_EQ(entry.flags & 0x6, flags) << setting << " " << entry.name.constData();
        }
        // Each package must have more than three deflated entries, so the flag check ran on
        // several entries.
        EXPECT_GT(deflated, 3) << setting;
    }
}
} // namespace

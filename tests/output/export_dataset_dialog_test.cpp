/*
 * Tests how a typed export name gets its format's extension, the export dialog's widgets and saved
 * state, and the export command that runs that dialog, writes the table and reports the result.
 * ExportDatasetDialogTest gives each dialog a settings store in a temporary folder and fake
 * message and prompt services, which record what would be shown and return scripted answers.
 * ExportCommandTest adds a fake progress display and replaces the dialog's modal run with a
 * presenter lambda that picks the format and name, then accepts or rejects. Each test checks the
 * outcome through the recorded prompts, messages and progress, the stored settings keys and the
 * bytes on disk.
 */
#include "output/widgets/export_dataset_dialog.h"

#include "core/export_notes.h"
#include "core/settings_store.h"
#include "output/export_file_names.h"
#include "output/export_fixture.h"
#include "output/widgets/export_command.h"
#include "support/fake_export_prompts.h"
#include "support/fake_message_service.h"
#include "support/fake_progress_display.h"
#include "support/folder_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

TEST(ExportFileNames, GiveTheFormatsExtensionToATypedName)
{
    // Trailing whitespace is trimmed and only the last suffix is replaced: "out.tar.gz" keeps
    // ".tar". The dot in folder "a.b" is not taken as an extension, a trailing dot is replaced,
    // and a name of only spaces gives an empty result.
    const struct {
        const char *typed;
        ExportFormat format;
        const char *expected;
    } cases[] = {
        {"out.html", ExportFormat::Text, "out.txt"},
        {"out", ExportFormat::Text, "out.txt"},
        {"  /tmp/a.b/out  ", ExportFormat::Xls, "/tmp/a.b/out.xls"},
        {"/tmp/a.b/out.tar.gz", ExportFormat::Xml, "/tmp/a.b/out.tar.xml"},
        {"name.", ExportFormat::Html, "name.html"},
        {"book.xls", ExportFormat::Xlsx, "book.xlsx"},
        {"   ", ExportFormat::Text, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportFileNames::withDefaultExtension(QString::fromUtf8(c.typed), c.format),
                  QString::fromUtf8(c.expected))
            << c.typed;
}

class ExportDatasetDialogTest : public ::testing::Test
{
  protected:
    // Each call builds a fresh dialog on the same store and fakes, so a later dialog reads what an
    // earlier one stored.
    std::unique_ptr<ExportDatasetDialog> newDialog()
    {
        return std::make_unique<ExportDatasetDialog>(*store, messages, prompts);
    }

    // If the named child is missing, this records a non-fatal failure naming it and returns null.
    template <typename T> static T *child(const QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Members are initialized in declaration order, so dir exists before store takes a path inside
    // it. It is also destroyed after store.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store =
        std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.ini")));
    FakeMessageService messages;
    FakeExportPrompts prompts;
};

TEST_F(ExportDatasetDialogTest, ShowsTheFormatsInScreenOrderWithSpreadsheetPreselected)
{
    auto d = newDialog();
    EXPECT_EQ(d->objectName(), "frmExportDataset");
    EXPECT_EQ(d->windowTitle(), "Export Data Set");
    QStringList captions;
    // The expected list fixes both the order of findChildren and the captions, & mnemonic markers
    // included.
    for (QRadioButton *b : d->findChildren<QRadioButton *>())
        captions << b->objectName() + "=" + b->text();
    EXPECT_EQ(captions, QStringList({"rbXLS=&Excel file", "rbHTML=&HTML", "rbTXT=text &file",
                                     "rbXML=&XML", "rbXLSX=Excel &workbook (.xlsx)"}));
    EXPECT_TRUE(child<QRadioButton>(*d, "rbXLS")->isChecked());
    // A filter is "description|patterns" pairs joined by |, with the all-files entry first.
    EXPECT_EQ(d->fileNameFilter(), "All files (*.*)|*.*|Excel files (*.xls)|*.xls");
    QStringList delimiters;
    for (int i = 0; i < d->delimiterBox()->count(); ++i)
        delimiters << d->delimiterBox()->itemText(i);
    EXPECT_EQ(delimiters, QStringList({"tab", ";", ","}));
    EXPECT_EQ(d->delimiterBox()->currentText(), "tab");
    EXPECT_TRUE(d->delimiterBox()->isEditable());
}

TEST_F(ExportDatasetDialogTest, EachFormatEnablesItsOwnOptionsFilterAndExtension)
{
    const struct {
        ExportFormat format;
        bool templateEnabled;
        bool textEnabled;
        const char *filter;
        const char *name;
    } cases[] = {
        {ExportFormat::Html, true, false,
         "All files (*.*)|*.*|HTML files (*.htm;*.html)|*.htm;*.html", "out.html"},
        {ExportFormat::Text, false, true,
         "All files (*.*)|*.*|Text files (*.txt;*.csv)|*.txt;*.csv", "out.txt"},
        {ExportFormat::Xml, false, false, "All files (*.*)|*.*|XML files (*.xml)|*.xml", "out.xml"},
        {ExportFormat::Xls, false, false, "All files (*.*)|*.*|Excel files (*.xls)|*.xls",
         "out.xls"},
        {ExportFormat::Xlsx, false, false, "All files (*.*)|*.*|Excel workbooks (*.xlsx)|*.xlsx",
         "out.xlsx"},
    };
    // A name is typed once; each format click then rewrites its extension, so Text turns
    // "out.html" into "out.txt" and Html turns it back.
    auto d = newDialog();
    d->fileNameEdit()->setText(QStringLiteral("out.html"));
    for (const auto &c : cases) {
        d->formatButton(c.format)->click(); // a click refreshes, as on screen
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d->templateEdit()->isEnabled(), c.templateEnabled);
        EXPECT_EQ(child<QLabel>(*d, "lblHTMLTemplate")->isEnabled(), c.templateEnabled);
        EXPECT_EQ(d->delimiterBox()->isEnabled(), c.textEnabled);
        EXPECT_EQ(d->fixedWidthBox()->isEnabled(), c.textEnabled);
        EXPECT_EQ(child<QLabel>(*d, "lblTxtDelimiter")->isEnabled(), c.textEnabled);
        EXPECT_EQ(d->fileNameFilter(), c.filter);
        EXPECT_EQ(d->fileNameEdit()->text(), c.name);
        EXPECT_EQ(d->exportSettings().fileName, c.name);
        EXPECT_EQ(d->exportSettings().format, c.format);
    }
}

TEST_F(ExportDatasetDialogTest, OkWithoutAFileNameIsReportedAndKeepsTheDialogOpen)
{
    auto d = newDialog();
    d->show();
    // A name of only spaces counts as no name at all.
    d->fileNameEdit()->setText(QStringLiteral("   "));
    child<QPushButton>(*d, "btnOK")->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages.shown[0].beeped);
    EXPECT_EQ(messages.shown[0].firstText, "File name not entered.");
    EXPECT_EQ(messages.shown[0].secondText, "Enter a valid file name to save the data set in.");
    EXPECT_TRUE(d->isVisible());
    // After the error the dialog stays visible, with no accepted result.
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST_F(ExportDatasetDialogTest, OkGivesANameWithoutExtensionTheFormatsOne)
{
    auto d = newDialog();
    d->show();
    d->fileNameEdit()->setText(QStringLiteral("report"));
    child<QPushButton>(*d, "btnOK")->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // Xls is preselected, so "report" gets ".xls".
    EXPECT_EQ(d->exportSettings().fileName, "report.xls");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ExportDatasetDialogTest, OkAsksBeforeAnExistingFileIsReplaced)
{
    const QString existing = dir.filePath(QStringLiteral("keep.txt"));
    ASSERT_TRUE(putBytes(existing, "old"));
    auto d = newDialog();
    d->show();
    d->selectFormat(ExportFormat::Text);
    // The question names the file that will be written, with the format's extension.
    d->fileNameEdit()->setText(dir.filePath(QStringLiteral("keep")));
    // Answering No to the overwrite question.
    prompts.confirmAnswer = false;
    child<QPushButton>(*d, "btnOK")->click();
    EXPECT_EQ(
        prompts.questions,
        QStringList{QString("The file (%1) exists.  Do you want to overwrite it?").arg(existing)});
    EXPECT_TRUE(d->isVisible()) << "No keeps the dialog open for another name";
    EXPECT_EQ(d->result(), QDialog::Rejected);

    prompts.confirmAnswer = true;
    child<QPushButton>(*d, "btnOK")->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->exportSettings().fileName, existing);
    // OK asks again on the second click, so the same question has now been asked twice.
    EXPECT_EQ(prompts.questions.size(), 2);

    // A new name is not asked about.
    auto fresh = newDialog();
    fresh->show();
    fresh->fileNameEdit()->setText(dir.filePath(QStringLiteral("new")));
    child<QPushButton>(*fresh, "btnOK")->click();
    EXPECT_EQ(fresh->result(), QDialog::Accepted);
    // A file that does not exist raises no question, so the count stays at two.
    EXPECT_EQ(prompts.questions.size(), 2);
    // The dialog writes nothing itself, not even after Yes.
    EXPECT_EQ(bytesOf(existing), "old") << "asking writes nothing";
}

TEST_F(ExportDatasetDialogTest, CollectsTheTextAndTemplateChoices)
{
    auto d = newDialog();
    d->selectFormat(ExportFormat::Text);
    // The delimiter may be several characters; textSeparator uses only the first, '|'.
    d->delimiterBox()->setCurrentText(QStringLiteral("|x"));
    d->fixedWidthBox()->setChecked(true);
    d->templateEdit()->setText(QStringLiteral("/t/page.html"));
    d->fileNameEdit()->setText(QStringLiteral("a"));
    d->refresh();
    const ExportSettings s = d->exportSettings();
    EXPECT_EQ(s.format, ExportFormat::Text);
    EXPECT_EQ(s.fileName, "a.txt");
    EXPECT_EQ(s.delimiter, "|x");
    EXPECT_EQ(s.textSeparator(), QLatin1Char('|'));
    EXPECT_TRUE(s.fixedWidth);
    // The template name is still collected while the Text format has its template edit disabled.
    EXPECT_EQ(s.templateFileName, "/t/page.html");
}

TEST_F(ExportDatasetDialogTest, BrowseButtonsAskWithTheFormatsFilterAndTakeTheAnswer)
{
    auto d = newDialog();
    d->selectFormat(ExportFormat::Html);
    d->fileNameEdit()->setText(QStringLiteral("old.html"));
    prompts.saveAnswer = QStringLiteral("/data/new");
    d->fileNameButton()->click();
    ASSERT_EQ(prompts.savePrompts.size(), 1);
    EXPECT_EQ(prompts.savePrompts[0].current, "old.html");
    EXPECT_EQ(prompts.savePrompts[0].filter,
              "All files (*.*)|*.*|HTML files (*.htm;*.html)|*.htm;*.html");
    // selectedFilter 1 is the format's own entry, just after "All files" at index 0. The answer
    // "/data/new" has no extension, so it gets ".html".
    EXPECT_EQ(prompts.savePrompts[0].selectedFilter, 1);
    EXPECT_EQ(d->fileNameEdit()->text(), "/data/new.html");

    prompts.openAnswer = QStringLiteral("/data/page.htm");
    d->templateButton()->click();
    ASSERT_EQ(prompts.openPrompts.size(), 1);
    // This filter's description separates the patterns with commas, while the save filter uses
    // semicolons; both strings are pinned exactly.
    EXPECT_EQ(prompts.openPrompts[0].filter,
              "All files (*.*)|*.*|HTML files (*.htm,*.html)|*.htm;*.html");
    EXPECT_EQ(d->templateEdit()->text(), "/data/page.htm");

    prompts.saveAnswer.clear(); // cancelled: the name stays
    d->fileNameButton()->click();
    EXPECT_EQ(d->fileNameEdit()->text(), "/data/new.html");
}

TEST_F(ExportDatasetDialogTest, KeepsItsStateUnderTheFormStorageKeys)
{
    {
        auto d = newDialog();
        d->selectFormat(ExportFormat::Text);
        d->fileNameEdit()->setText(QStringLiteral("/x/data.txt"));
        d->templateEdit()->setText(QStringLiteral("/x/t.html"));
        d->delimiterBox()->setCurrentText(QStringLiteral(";"));
        d->fixedWidthBox()->setChecked(true);
        // Closing with Cancel still stores the dialog's state.
        d->reject();
    }
    const struct {
        const char *key;
        const char *value;
    } stored[] = {
        {"edtExportFileName_Text", "/x/data.txt"},
        {"rbHTML_Checked", "FALSE"},
        {"rbTXT_Checked", "TRUE"},
        {"rbXLS_Checked", "FALSE"},
        {"rbXML_Checked", "FALSE"},
        {"rbXLSX_Checked", "FALSE"},
        {"edtHTMLTemplate_Text", "/x/t.html"},
        {"cbTxtFixedWidth_Checked", "TRUE"},
        {"cbTxtDelimiter_Text", ";"},
    };
    SettingsStore reread(store->fileName()); // flushed on close
    for (const auto &s : stored)
        EXPECT_EQ(reread.readString(QStringLiteral("frmExportDataset\\") + s.key), s.value)
            << s.key;
    // Only the presence of the saved window position is checked, not its value.
    EXPECT_TRUE(reread.hasValue(QStringLiteral("frmExportDataset\\NormPos")));

    // A new dialog restores the stored state; Text enables the delimiter and disables the template
    // edit.
    auto d = newDialog();
    EXPECT_EQ(d->selectedFormat(), ExportFormat::Text);
    EXPECT_EQ(d->fileNameEdit()->text(), "/x/data.txt");
    EXPECT_EQ(d->templateEdit()->text(), "/x/t.html");
    EXPECT_EQ(d->delimiterBox()->currentText(), ";");
    EXPECT_TRUE(d->fixedWidthBox()->isChecked());
    EXPECT_TRUE(d->delimiterBox()->isEnabled());
    EXPECT_FALSE(d->templateEdit()->isEnabled());
}

/// 10,000 rows "row 0" ... in reverse display order, so progress is reported and order shows.
MemoryTable longTable()
{
    MemoryTable t;
    FieldDef id = FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc);
    // The hidden identifier column must not appear in any export; the tests below check its
    // absence.
    id.visible = false;
    t.setFields({id, FieldDef::of("n", FieldType::Integer)});
    for (int i = 0; i < 10000; ++i)
        t.setInt(t.appendRow(), 1, i);
    // Sorts on column 1 so that 9999 comes first, which the expected start of the progress test's
    // file shows.
    t.sort(1, false);
    return t;
}

class ExportCommandTest : public ExportDatasetDialogTest
{
  protected:
    /// The command with a dialog that takes `format` and `name` and is confirmed with OK.
    std::unique_ptr<ExportCommand> command(ExportFormat format, const QString &name)
    {
        auto c = std::make_unique<ExportCommand>(*store, messages, prompts, progress);
        // The presenter stands in for the modal run. Its return value is the dialog's result,
        // which is Accepted after accept().
        c->setDialogPresenter([format, name](ExportDatasetDialog &d) {
            d.selectFormat(format);
            d.fileNameEdit()->setText(name);
            d.accept();
            return d.result();
        });
        return c;
    }

    FakeProgressDisplay progress;
};

TEST_F(ExportCommandTest, WritesTheTableInDisplayOrderAndReportsSuccess)
{
    const MemoryTable table = makeSampleTable(); // apple before pear on screen
    const QString name = dir.filePath(QStringLiteral("fruit"));
    const auto outcome = command(ExportFormat::Text, name)->run(table, nullptr);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->ok());
    // The file has ".txt" because the dialog added the extension to the typed name.
    const QString text = readUtf16LeFile(name + ".txt");
    EXPECT_LT(text.indexOf("apple"), text.indexOf("pear"));
    EXPECT_FALSE(text.contains("SQLROWSUNIQUEIDENTIFIER"));
    EXPECT_EQ(prompts.information,
              QStringList({QStringLiteral("The %1 file was successfully generated with exported "
                                          "data.")
                               .arg(name + ".txt")}));
    // The progress display must have been closed again once the run finished.
    EXPECT_EQ(progress.open, 0);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ExportCommandTest, ACancelledExportKeepsTheChosenFileAndSaysSo)
{
    // Ten thousand rows are enough for the export to report progress, so the cancel can take
    // effect partway.
    const MemoryTable table = longTable();
    const std::pair<ExportFormat, const char *> formats[] = {
        {ExportFormat::Xlsx, "keep.xlsx"}, {ExportFormat::Xls, "keep.xls"},
        {ExportFormat::Text, "keep.txt"},  {ExportFormat::Html, "keep.html"},
        {ExportFormat::Xml, "keep.xml"},
    };
    for (const auto &[format, fileName] : formats) {
        // Each format gets its own folder, so the entry check sees nothing but that format's file.
        QTemporaryDir folder;
        const QString name = folder.filePath(QString::fromLatin1(fileName));
        ASSERT_TRUE(putBytes(name, "the old file"));
        FakeProgressDisplay canceling;
        canceling.cancelAt = 1;
        ExportCommand c(*store, messages, prompts, canceling);
        c.setDialogPresenter([format, name](ExportDatasetDialog &d) {
            d.selectFormat(format);
            d.fileNameEdit()->setText(name);
            d.accept();
            return d.result();
        });
        // Cleared each round, so only this format's message is compared.
        prompts.information.clear();
        const auto outcome = c.run(table, nullptr);
        ASSERT_TRUE(outcome.has_value()) << fileName;
        EXPECT_EQ(outcome->status, ExportOutcome::Status::Canceled) << fileName;
        EXPECT_EQ(bytesOf(name), "the old file") << fileName;
        // Any temporary output must be gone, leaving only the original file.
        EXPECT_EQ(entriesOf(folder.path()), QStringList{fileName}) << "no temporary file left";
        EXPECT_EQ(prompts.information, QStringList({"Data export was canceled by user."}));
        EXPECT_EQ(canceling.open, 0) << "the progress display is closed";
    }

    // Without an old file a cancel leaves none.
    progress.cancelAt = 1;
    const QString name = dir.filePath(QStringLiteral("long.xml"));
    command(ExportFormat::Xml, name)->run(table, nullptr);
    EXPECT_FALSE(QFileInfo::exists(name));
}

TEST_F(ExportCommandTest, ProgressRunsToTheEndOfALongExport)
{
    const MemoryTable table = longTable();
    const QString name = dir.filePath(QStringLiteral("long.txt"));
    ASSERT_TRUE(command(ExportFormat::Text, name)->run(table, nullptr)->ok());
    // Both the last done count and the total reach the row count, 10000.
    EXPECT_EQ(progress.lastDone, 10000);
    EXPECT_EQ(progress.lastTotal, 10000);
    const QString text = readUtf16LeFile(name);
    // The header has only "n" because the hidden column is left out. Lines end in CRLF, and the
    // rows keep their display order, descending.
    EXPECT_TRUE(text.startsWith("n\r\n9999\r\n9998\r\n")) << text.left(40).toStdString();
}

TEST_F(ExportCommandTest, AFailedWriteShowsTheWritersError)
{
    const MemoryTable table = makeSampleTable();
    // A path inside folders that do not exist makes the write fail.
    const QString name = dir.filePath(QStringLiteral("missing/folder/out.txt"));
    command(ExportFormat::Text, name)->run(table, nullptr);
    ASSERT_EQ(prompts.information.size(), 1);
    EXPECT_TRUE(prompts.information[0].startsWith("Error in data export.: "))
        << prompts.information[0].toStdString();
    // Some writer text must follow the fixed prefix.
    EXPECT_GT(prompts.information[0].size(), QString("Error in data export.: ").size());
}

TEST_F(ExportCommandTest, SpreadsheetsSayNothingOnSuccessAndReportFailuresAsErrors)
{
    const MemoryTable table = makeSampleTable();
    const QString name = dir.filePath(QStringLiteral("book"));
    // Spreadsheet exports show no information prompt on success; their failures go to the message
    // service instead.
    ASSERT_TRUE(command(ExportFormat::Xlsx, name)->run(table, nullptr)->ok());
    EXPECT_TRUE(QFileInfo::exists(name + ".xlsx"));
    EXPECT_TRUE(prompts.information.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());

    command(ExportFormat::Xls, dir.filePath(QStringLiteral("no/such/book")))->run(table, nullptr);
    EXPECT_TRUE(prompts.information.isEmpty());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_FALSE(messages.shown[0].firstText.isEmpty());
}

TEST_F(ExportCommandTest, CancellingTheDialogWritesNothing)
{
    ExportCommand c(*store, messages, prompts, progress);
    // The presenter rejects, so run returns no outcome and no progress or prompt is recorded.
    c.setDialogPresenter([](ExportDatasetDialog &d) {
        d.fileNameEdit()->setText(QStringLiteral("x"));
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(c.run(makeSampleTable(), nullptr).has_value());
    EXPECT_TRUE(progress.events.isEmpty());
    EXPECT_TRUE(prompts.information.isEmpty());
}

} // namespace

namespace
{

TEST_F(ExportCommandTest, IncludeNotesIsOffEachTimeAndOnlyThenChangesTheFile)
{
    const MemoryTable table = makeSampleTable();
    ExportNotes notes;
    notes.setDataSetNotes(QStringLiteral("checked"));
    notes.addCellNote(1, 2, QStringLiteral("three pears"));
    // Each call builds a fresh command and dialog. This shows the box starts unchecked even after
    // an earlier export ticked it.
    auto exportWith = [&](const QString &name, bool tick, const ExportNotes *given) {
        ExportCommand c(*store, messages, prompts, progress);
        // Capturing by reference is sound here, because the presenter runs inside c.run, within
        // this call.
        c.setDialogPresenter([&](ExportDatasetDialog &d) {
            EXPECT_FALSE(d.includeNotesBox()->isChecked()) << "a dialog opens with the box off";
            d.selectFormat(ExportFormat::Text);
            d.fileNameEdit()->setText(dir.filePath(name));
            if (tick)
                d.includeNotesBox()->click();
            d.accept();
            return d.result();
        });
        const auto outcome = c.run(table, nullptr, given);
        EXPECT_TRUE(outcome && outcome->ok());
        return readUtf16LeFile(dir.filePath(name));
    };
    const QString plain = exportWith(QStringLiteral("plain.txt"), false, &notes);
    const QString noted = exportWith(QStringLiteral("noted.txt"), true, &notes);
    const QString none = exportWith(QStringLiteral("none.txt"), false, nullptr);
    // Notes that are passed in but not ticked leave the file the same as passing no notes.
    EXPECT_EQ(plain, none);
    EXPECT_FALSE(plain.contains(QStringLiteral("three pears")));
    // The cell note must appear as "qty: three pears".
    EXPECT_TRUE(noted.contains(QStringLiteral("qty: three pears"))) << noted.toStdString();
    // The first line of the noted file must mention notes.
    EXPECT_TRUE(noted.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("notes")));
}

} // namespace

/*
 * A gtest fixture that builds a real main window and query window factory over fake message,
 * desktop and package-opener services. It comes with helpers that make small stock tables, strip
 * log stamps and read a package entry back. openTwoWindows() writes two packages into the
 * temporary folder and opens each one, leaving window1 and window2 set for the test. The tables
 * are members because the package inputs hold pointers to them.
 */
#pragma once

// A main window with real query windows holding packages, for driving the wizards offscreen.

#include "app/widgets/main_window.h"
#include "core/log_line.h"
#include "core/memory_table.h"
#include "core/settings_section.h"
#include "core/settings_store.h"
#include "core/shell_helpers.h"
#include "packages/package_tables.h"
#include "packages/package_writer.h"
#include "packages/record_stream.h"
#include "packages/table_store.h"
#include "packages/zip_archive_reader.h"
#include "query/widgets/query_window.h"
#include "sqleditor/widgets/sql_lexer.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"
#include "support/fake_wizard_prompts.h"
#include "support/main_window_fakes.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace rowcrate::test
{

/// name, qty and the row identifiers given (1..n when none are).
inline MemoryTable stockTable(const QStringList &names)
{
    // Row i (from 0) gets qty (i+1)*10 and identifier i+1, so {"pear", "apple"} gives pear with 10
    // and id 1, and apple with 20 and id 2.
    MemoryTable t;
    t.setFields({FieldDef::of("name", FieldType::String, 20),
                 FieldDef::of("qty", FieldType::Integer),
                 FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    for (int i = 0; i < names.size(); ++i) {
        const qsizetype r = t.appendRow();
        t.setText(r, 0, names[i]);
        t.setInt(r, 1, (i + 1) * 10);
        t.setInt(r, 2, i + 1);
    }
    return t;
}

/// The log's messages without their time stamps (a stamp holds no ": ").
inline QStringList logMessages(const QPlainTextEdit *log)
{
    QStringList out;
    const QStringList lines = log->toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // For "10:15:02: opened: first.rcb" the first ": " is at index 8, so the message is
        // "opened: first.rcb". Empty lines, such as the one after a final newline, are skipped.
        const qsizetype end = line.indexOf(QStringLiteral(": "));
        if (!line.isEmpty())
            out << line.mid(end + 2);
    }
    return out;
}

/// A package entry read as a record stream.
inline MemoryTable readEntryTable(const QString &package, const QString &entry,
                                  const QByteArray &password = {})
{
    // Each step is checked with EXPECT, so a failed open, extract or parse still returns the
    // table, which may be empty.
    ZipArchiveReader zip;
    MemoryTable table;
    EXPECT_TRUE(zip.open(package).ok());
    zip.setPassword(password);
    QByteArray bytes;
    const ZipResult extracted = zip.extract(entry, bytes, ZipArchiveReader::NoLimit);
    EXPECT_TRUE(extracted.ok()) << extracted.message.toStdString();
    EXPECT_TRUE(RecordStream::read(bytes, table).ok);
    return table;
}

class WizardFixture : public ::testing::Test
{
  protected:
    WizardFixture()
    {
        QueryWindow::Services query;
        query.settings = &store;
        query.messages = &messages;
        query.lexer = &lexer;
        // Temporary files that the windows register are dropped, not tracked.
        query.registerTempFile = [](const QString &) {};
        factory = std::make_unique<QueryWindow::Factory>(query);
        MainWindowServices services;
        services.settings = &store;
        services.messages = &messages;
        services.shell = &shell;
        services.packageOpener = &opener;
        services.queryWindows = factory.get();
        services.options = &options;
        // main exists from construction on, so the destructor needs no null check.
        main = std::make_unique<MainWindow>(services);
    }

    ~WizardFixture() override { main->closeAllQueryWindows(); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString writePackage(const QString &name, const std::vector<PackageDataSetInput> &inputs,
                         const QString &comments = {})
    {
        PackageWriteOptions o;
        o.outputPath = path(name);
        // The package comment text, empty unless given.
        o.comments = comments;
        auto tables = TableStore::create();
        const PackageWriter::Result written =
            PackageWriter().write(inputs, o, *tables, [](const QString &) {});
        EXPECT_TRUE(written.success) << written.errorText.toStdString();
        return o.outputPath;
    }

    QueryWindow *open(const QString &file)
    {
        main->openPackage(file);
        return qobject_cast<QueryWindow *>(main->activeQueryWindow());
    }

    /// Query window 1: fruit (4 rows), veg (2 rows) and nuts (3 rows, a cell note on row
    /// identifier 2, field 0, data-set notes and SQL); query window 2: one data set of 1 row.
    void openTwoWindows()
    {
        fruit = stockTable({"pear", "apple", "fig", "plum"});
        veg = stockTable({"leek", "kale"});
        nuts = stockTable({"almond", "pecan", "walnut"});
        salt = stockTable({"sea salt"});
        std::vector<PackageDataSetInput> first(3);
        first[0].table = &fruit;
        first[0].sql = QStringLiteral("SELECT * FROM fruit");
        first[1].table = &veg;
        first[1].sql = QStringLiteral("SELECT * FROM veg");
        first[2].table = &nuts;
        first[2].sql = QStringLiteral("SELECT * FROM nuts");
        first[2].notes = QStringLiteral("nut notes");
        // The note sits on row identifier 2, field 0, which is "pecan" in the name column. Its
        // CRLF ending is kept in the text.
        first[2].cellNotes = {{2, 0, QStringLiteral("salted\r\n")}};
        std::vector<PackageDataSetInput> second(1);
        second[0].table = &salt;
        second[0].sql = QStringLiteral("SELECT * FROM salt");
        // Only the first package gets the comment "one".
        window1 = open(writePackage(QStringLiteral("first.rcb"), first, QStringLiteral("one")));
        window2 = open(writePackage(QStringLiteral("second.rcb"), second));
        // A fatal failure here returns only from this function, and the test body goes on unless
        // it checks for it.
        ASSERT_NE(window1, nullptr);
        ASSERT_NE(window2, nullptr);
        // Two distinct windows show that each package opened in a window of its own.
        ASSERT_NE(window1, window2);
    }

    QTemporaryDir m_dir;
    SettingsStore store{m_dir.filePath(QStringLiteral("settings.ini"))};
    OptionValues options;
    FakeMessageService messages;
    FakeDesktopShell desktop;
    ShellHelpers shell{desktop, messages};
    FakePackageOpener opener;
    FakeWizardPrompts prompts;
    SqlLexer lexer;
    std::unique_ptr<QueryWindow::Factory> factory;
    // Declared after the services and factory, so it is destroyed before them.
    std::unique_ptr<MainWindow> main;
    MemoryTable fruit, veg, nuts, salt;
    QueryWindow *window1 = nullptr;
    QueryWindow *window2 = nullptr;
};

} // namespace rowcrate::test

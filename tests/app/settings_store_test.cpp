/*
 * Exercises SettingsStore, which holds an INI-style file in memory with case-insensitive lookup of
 * sections and keys, and SettingsSection, which loads and saves the option and query-window-layout
 * records through a store. Each test gets its own temporary directory from the fixture, whose
 * helpers write raw file text, read it back or create empty files. Paths join a section and a key
 * with a backslash. The tests cover defaults, value parsing, the two list layouts, history rules,
 * atomic replacement on flush and a failed flush that keeps its changes.
 */
#include "core/settings_section.h"
#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using rowcrate::OptionValues;
using rowcrate::QueryWindowLayout;
using rowcrate::SettingsSection;
using rowcrate::SettingsStore;

namespace
{

// Each test object constructs a fresh QTemporaryDir, which removes itself and the settings file
// when the test ends.
class SettingsStoreTest : public ::testing::Test
{
  protected:
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    // Opening with WriteOnly truncates any earlier content, and the file closes when the QFile
    // leaves scope, so the text is on disk before a store is constructed; the ASSERT returns only
    // from this helper, not from the calling test.
    void writeFile(const QByteArray &text) const
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray fileText() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Creates an empty file and returns its full path, so that history lists which drop
    // non-existent files keep this entry.
    QString touch(const QString &name) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SettingsStoreTest, FirstRunReadsDefaultsAndCreatesNoFileUntilWritten)
{
    {
        SettingsStore store(settingsPath());
        EXPECT_TRUE(store.isFirstRun());
        SettingsSection section(store);

        const OptionValues options = section.loadOptions();
        EXPECT_EQ(options.connectionTimeout, 15);
        EXPECT_EQ(options.commandTimeout, 300);
        EXPECT_EQ(options.compression, 2);

        const QueryWindowLayout layout = section.loadQueryWindowLayout();
        EXPECT_EQ(layout.pnlSQLHeight, 200);
        EXPECT_EQ(layout.pnlRightWidth, 185);
        EXPECT_EQ(layout.pnlResultsListHeight, 170);
        EXPECT_EQ(layout.pnlHexViewerHeight, 165);
        EXPECT_EQ(layout.pgcNotesOutlineHeight, 120);
    }
    // Reading defaults and destroying the store must not create the file; only a write does.
    EXPECT_FALSE(QFile::exists(settingsPath()));

    {
        SettingsStore store(settingsPath());
        store.writeInteger(QStringLiteral("Settings\\Compression"), 3);
        // Pending writes reach the disk when the store closes.
    }
    SettingsStore reopened(settingsPath());
    EXPECT_FALSE(reopened.isFirstRun());
    EXPECT_EQ(SettingsSection(reopened).loadOptions().compression, 3);
}

TEST_F(SettingsStoreTest, LookupIgnoresCaseAndWritesIntoExistingSections)
{
    // Mixed-case section and key names, a non-numeric value, a leading comment and a recent list
    // with a gap after Item_1 test both lookup and what a later write preserves.
    writeFile("; kept comment\n"
              "[sEtTiNgS]\n"
              "CONNECTIONTIMEOUT = 42\n"
              "commandtimeout=abc\n"
              "[common]\n"
              "Plain=7\n"
              "[frmMain\\TfrmMain.mruPackages]\n"
              "Item_0=/data/a.rcb\n"
              "ITEM_1=/data/b.rcb\n"
              "Item_3=/data/gap.rcb\n");
    SettingsStore store(settingsPath());
    EXPECT_FALSE(store.isFirstRun());

    const OptionValues options = SettingsSection(store).loadOptions();
    EXPECT_EQ(options.connectionTimeout, 42);
    EXPECT_EQ(options.commandTimeout, 300); // not an integer
    EXPECT_EQ(options.compression, 2);      // missing
    // A name without a backslash is looked up in the [common] section, case-insensitively.
    EXPECT_EQ(store.readInteger(QStringLiteral("PLAIN"), 0), 7);
    // The recent list stops at the first missing index: Item_2 is absent, so Item_3 is never read.
    EXPECT_EQ(store.readRecentList(QStringLiteral("FRMMAIN\\tfrmmain.MRUPACKAGES")),
              QStringList({QStringLiteral("/data/a.rcb"), QStringLiteral("/data/b.rcb")}));

    // Updating an existing key keeps the spelling it already has in the file; Compression is new
    // and is added to the section as spelled here.
    store.writeInteger(QStringLiteral("Settings\\CommandTimeout"), 60);
    store.writeInteger(QStringLiteral("Settings\\Compression"), 1);
    ASSERT_TRUE(store.flush());
    const QByteArray text = fileText();
    EXPECT_TRUE(text.contains("; kept comment"));
    EXPECT_TRUE(text.contains("[sEtTiNgS]"));
    EXPECT_FALSE(text.contains("[Settings]"));
    EXPECT_TRUE(text.contains("commandtimeout=60"));
    // Order is kept: the new key follows the existing ones of its section.
    EXPECT_LT(text.indexOf("CONNECTIONTIMEOUT"), text.indexOf("Compression=1"));
    EXPECT_LT(text.indexOf("Compression=1"), text.indexOf("[common]"));
}

TEST_F(SettingsStoreTest, ValueParsing)
{
    // Each case lists the stored text, the integer readInteger should return with default 99, and
    // the boolean readBoolean should return, where empty means the fallback comes back.
    const struct {
        const char *stored;
        int integer; // 99 is the default
        std::optional<bool> boolean;
    } cases[] = {
        {"12", 12, {}},    {" -5 ", -5, {}},       {"abc", 99, {}},      {"", 99, {}},
        {"12x", 99, {}},   {"3000000000", 99, {}}, {"1", 1, {}},         {"TRUE", 99, true},
        {"yes", 99, true}, {"y", 99, true},        {"False", 99, false}, {"NO", 99, false},
        {"n", 99, false},
    };
    // Worked cases: " -5 " is trimmed to -5, "12x" and "3000000000" (above the int range) fall
    // back to 99, and "1" is an integer but not a boolean word, so readBoolean returns its
    // fallback.
    for (const auto &c : cases) {
        writeFile(QByteArray("[S]\nV=") + c.stored + "\n");
        SettingsStore store(settingsPath());
        EXPECT_EQ(store.readInteger(QStringLiteral("S\\V"), 99), c.integer) << c.stored;
        // Checking both fallbacks separates an unrecognised value, which returns each fallback in
        // turn, from a recognised word, which returns the same answer for both.
        for (bool fallback : {false, true}) {
            EXPECT_EQ(store.readBoolean(QStringLiteral("S\\V"), fallback),
                      c.boolean.value_or(fallback))
                << c.stored;
        }
    }
}

TEST_F(SettingsStoreTest, StringListsUseCountAndItemKeysAndReplaceOnlyTheirOwnKeys)
{
    SettingsStore store(settingsPath());
    // A key outside the list layout in the same section must survive both list writes.
    store.writeString(QStringLiteral("SearchValue\\Other"), QStringLiteral("kept"));
    store.writeStringList(QStringLiteral("SearchValue"),
                          {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    store.writeStringList(QStringLiteral("SearchValue"),
                          {QStringLiteral("new"), QStringLiteral("one")});
    ASSERT_TRUE(store.flush());

    // Layout: a Count key, then zero-based ItemN keys with no underscore, after the section's
    // other keys; the shorter second list leaves no stale Item2.
    EXPECT_EQ(fileText(), QByteArray("[SearchValue]\nOther=kept\nCount=2\nItem0=new\nItem1=one\n"));
    EXPECT_EQ(SettingsStore(settingsPath()).readStringList(QStringLiteral("searchvalue")),
              QStringList({QStringLiteral("new"), QStringLiteral("one")}));

    // Count is not trusted as a length: reading stops at the first missing item, so a huge count
    // yields just the two stored entries.
    writeFile("[L]\nCount=2000000000\nItem0=a\nItem1=b\n");
    EXPECT_EQ(SettingsStore(settingsPath()).readStringList(QStringLiteral("L")),
              QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(SettingsStoreTest, RecentListReplacesItsWholeSection)
{
    const QString section = QStringLiteral("frmMain\\TfrmMain.mruSQLScripts");
    SettingsStore store(settingsPath());
    store.writeRecentList(
        section, {QStringLiteral("/a.sql"), QStringLiteral("/b.sql"), QStringLiteral("/c.sql")});
    // A recent list replaces its whole section, so the second write leaves only Item_0 and drops
    // Item_1 and Item_2.
    store.writeRecentList(section, {QStringLiteral("/c.sql")});
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(fileText(), QByteArray("[frmMain\\TfrmMain.mruSQLScripts]\nItem_0=/c.sql\n"));
}

TEST_F(SettingsStoreTest, HistoryList)
{
    const QString path = QStringLiteral("History");
    SettingsStore store(settingsPath());

    store.writeStringList(
        path, {QStringLiteral("a.sql"), QStringLiteral("B.SQL"), QStringLiteral("c.sql")});
    // Without file checks entries compare case-insensitively: b.sql matches B.SQL, which is
    // removed, and the new spelling goes to the front.
    EXPECT_EQ(
        store.addToHistoryList(path, QStringLiteral("b.sql"), false, 20),
        QStringList({QStringLiteral("b.sql"), QStringLiteral("a.sql"), QStringLiteral("c.sql")}));

    // A limit of 3 drops the oldest entry, c.sql, once new is placed in front.
    EXPECT_EQ(
        store.addToHistoryList(path, QStringLiteral("new"), false, 3),
        QStringList({QStringLiteral("new"), QStringLiteral("b.sql"), QStringLiteral("a.sql")}));

    // Written and flushed: another copy of the program sees it.
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(
        SettingsStore(settingsPath()).readStringList(path),
        QStringList({QStringLiteral("new"), QStringLiteral("b.sql"), QStringLiteral("a.sql")}));

    const QString kept = touch(QStringLiteral("kept.rcb"));
    const QString added = touch(QStringLiteral("added.rcb"));
    // A missing file, an existing one, the directory itself and another missing file: with file
    // checks on, only kept survives.
    store.writeStringList(path, {m_dir.filePath(QStringLiteral("deleted.rcb")), kept, m_dir.path(),
                                 m_dir.filePath(QStringLiteral("gone.rcb"))});
    EXPECT_EQ(store.addToHistoryList(path, added, true, 20), QStringList({added, kept}));
    // A name that is not an existing file is not added, and the list comes back unchanged.
    EXPECT_EQ(store.addToHistoryList(path, QStringLiteral("no such file"), true, 20),
              QStringList({added, kept}));

    // A list of files compares names exactly: "Kept.rcb" and "kept.rcb" are two files here.
    const QString upper = touch(QStringLiteral("Kept.rcb"));
    EXPECT_EQ(store.addToHistoryList(path, upper, true, 20), QStringList({upper, added, kept}));
    // Adding an entry already in the list moves it to the front instead of duplicating it.
    EXPECT_EQ(store.addToHistoryList(path, kept, true, 20), QStringList({kept, upper, added}));
}

TEST_F(SettingsStoreTest, FlushReplacesTheFileAtomically)
{
    writeFile("[Settings]\nCompression=1\n");
    // This handle is opened before the flush and read after it, to see what a concurrent reader
    // would see.
    QFile oldFile(settingsPath());
    ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));

    SettingsStore store(settingsPath());
    // About 20 KB of new values, far longer than the old file, so a rewrite in place would show
    // through the open handle.
    for (int i = 0; i < 200; ++i)
        store.writeString(QStringLiteral("Big\\Key%1").arg(i), QString(100, QLatin1Char('x')));
    ASSERT_TRUE(store.flush());

    // The old file was replaced, not rewritten in place: a reader that had it open still sees
    // the complete old content, and nothing else is left in the folder.
    EXPECT_EQ(oldFile.readAll(), QByteArray("[Settings]\nCompression=1\n"));
    // QDir::Hidden is included so that a leftover temporary file would be listed too.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("settings.ini")}));
    SettingsStore reread(settingsPath());
    EXPECT_EQ(reread.readString(QStringLiteral("Big\\Key199")), QString(100, QLatin1Char('x')));
    EXPECT_EQ(reread.readInteger(QStringLiteral("Settings\\Compression"), 0), 1);
}

TEST_F(SettingsStoreTest, FailedFlushIsReportedAndKeepsChangesPending)
{
    // The parent folder does not exist, so writing the file fails.
    SettingsStore store(m_dir.filePath(QStringLiteral("missing/settings.ini")));
    store.writeInteger(QStringLiteral("Settings\\Compression"), 3);
    QString error;
    EXPECT_FALSE(store.flush(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(store.readInteger(QStringLiteral("Settings\\Compression"), 0), 3);

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("missing")));
    // Once the folder exists the same pending change is written without another write call.
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.isDirty());
}

TEST_F(SettingsStoreTest, SectionSavesLayoutInRecordOrderAndFlushes)
{
    SettingsStore store(settingsPath());
    SettingsSection section(store);
    // Values in record order: SQL panel height, right panel width, then the results list, hex
    // viewer and notes outline heights.
    section.saveQueryWindowLayout({310, 220, 150, 140, 90});
    // No flush call is made: saving through the section writes the file itself.
    EXPECT_EQ(fileText(), QByteArray("[Settings]\n"
                                     "SQLForm.pnlSQLHeight=310\n"
                                     "SQLForm.pnlRightWidth=220\n"
                                     "SQLForm.pnlResultsListHeight=150\n"
                                     "SQLForm.pnlHexViewerHeight=140\n"
                                     "SQLForm.pgcNotesOutlineHeight=90\n"));

    section.saveOptions({30, 600, 3});
    // A second store reads the file, showing the options were flushed too and the earlier layout
    // was kept.
    SettingsStore other(settingsPath());
    const OptionValues options = SettingsSection(other).loadOptions();
    EXPECT_EQ(options.connectionTimeout, 30);
    EXPECT_EQ(options.commandTimeout, 600);
    EXPECT_EQ(options.compression, 3);
    EXPECT_EQ(SettingsSection(other).loadQueryWindowLayout().pnlHexViewerHeight, 140);
}

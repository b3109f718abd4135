/*
 * Tests three pieces of saved window state. RecentFileList keeps files newest first, moves a
 * re-added name to the front, drops the oldest past twenty, and saves to and loads from a
 * SettingsStore section. Its menuCaption builds numbered menu text. WindowPlacement writes a
 * window's normal rectangle and show state and reads them back, refusing malformed stored
 * rectangles.
 */
#include "core/recent_file_list.h"
#include "core/settings_store.h"
#include "core/window_placement.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;

// File names on this platform are case-sensitive: names differing in case are different files.
TEST(RecentFileList, NewestFirstWithoutDuplicatesComparedExactlyAndAtMostTwenty)
{
    RecentFileList list;
    list.add(QStringLiteral("/a.rcb"));
    list.add(QStringLiteral("/b.rcb"));
    list.add(QStringLiteral("/A.rcb"));
    EXPECT_EQ(list.items(), QStringList({"/A.rcb", "/b.rcb", "/a.rcb"}));
    list.add(QStringLiteral("/a.rcb"));
    // Re-adding /a.rcb moves it to the front instead of adding a second entry, and /A.rcb stays as
    // a different name.
    EXPECT_EQ(list.items(), QStringList({"/a.rcb", "/A.rcb", "/b.rcb"})) << "moved, not doubled";

    // Removing reports whether the exact name was found; /B.RCB does not match /b.rcb.
    EXPECT_FALSE(list.remove(QStringLiteral("/B.RCB")));
    EXPECT_TRUE(list.remove(QStringLiteral("/A.rcb")));
    EXPECT_EQ(list.items(), QStringList({"/a.rcb", "/b.rcb"}));

    // Twenty-five adds on top of the two left push the list past twenty: /f24 is newest and /f5
    // oldest, so /f0 to /f4 and both earlier files are gone.
    for (int i = 0; i < 25; ++i)
        list.add(QStringLiteral("/f%1").arg(i));
    ASSERT_EQ(list.count(), 20);
    EXPECT_EQ(list.items().first(), QStringLiteral("/f24"));
    EXPECT_EQ(list.items().last(), QStringLiteral("/f5"));

    EXPECT_TRUE(list.remove(QStringLiteral("/f10")));
    EXPECT_FALSE(list.items().contains(QStringLiteral("/f10")));
    EXPECT_FALSE(list.remove(QStringLiteral("/nothing")));
}

TEST(RecentFileList, StoredListsReadBackInOrderAndCleanedUp)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    const QString section = QStringLiteral("frmMain\\TfrmMain.mruPackages");
    {
        SettingsStore store(file);
        RecentFileList list;
        list.add(QStringLiteral("/old"));
        list.add(QStringLiteral("/new"));
        list.save(store, section);
        // A hand-edited list may hold duplicates and empty entries.
        store.writeRecentList(QStringLiteral("edited"), {"/x", "", "/y", "/X"});
        store.flush();
    }
    SettingsStore store(file);
    RecentFileList list;
    int changes = 0;
    QObject::connect(&list, &RecentFileList::changed, [&] { ++changes; });
    list.load(store, section);
    EXPECT_EQ(list.items(), QStringList({"/new", "/old"}));
    // Loading a list of two entries emits changed a single time.
    EXPECT_EQ(changes, 1);
    list.load(store, QStringLiteral("edited"));
    // The empty entry is dropped, and /X is kept next to /x.
    EXPECT_EQ(list.items(), QStringList({"/x", "/y", "/X"})) << "only exact repeats are dropped";
    store.writeRecentList(QStringLiteral("edited"), {"/x", "/y", "/x"});
    list.load(store, QStringLiteral("edited"));
    // A true repeat keeps only its first occurrence, so /x stays ahead of /y.
    EXPECT_EQ(list.items(), QStringList({"/x", "/y"}));
}

TEST(RecentFileList, MenuCaptionsCarryAnAccelerator)
{
    EXPECT_EQ(RecentFileList::menuCaption(0, QStringLiteral("/a.sql")),
              QStringLiteral("&1 /a.sql"));
    EXPECT_EQ(RecentFileList::menuCaption(8, QStringLiteral("/i")), QStringLiteral("&9 /i"));
    // After the digits 1 to 9 the accelerator continues with letters: index 9 gets A and index 19
    // gets K.
    EXPECT_EQ(RecentFileList::menuCaption(9, QStringLiteral("/j")), QStringLiteral("&A /j"));
    EXPECT_EQ(RecentFileList::menuCaption(19, QStringLiteral("/t")), QStringLiteral("&K /t"));
    // An ampersand in the path is doubled so it shows as text instead of marking an accelerator.
    EXPECT_EQ(RecentFileList::menuCaption(2, QStringLiteral("/R&D.sql")),
              QStringLiteral("&3 /R&&D.sql"));
}

TEST(WindowPlacement, RoundTripsAndRejectsDamagedValues)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    WindowPlacement placement;
    placement.normalRect = QRect(10, 20, 640, 480);
    placement.showState = WindowPlacement::ShowState::Maximized;
    placement.pixelsPerInch = 120;
    placement.write(store, QStringLiteral("frmMain"));
    // NormPos holds left, top, right and bottom edges: 10+640=650 and 20+480=500.
    EXPECT_EQ(store.readString(QStringLiteral("frmMain\\NormPos")),
              QStringLiteral("10,20,650,500"));

    const std::optional<WindowPlacement> read =
        WindowPlacement::read(store, QStringLiteral("frmMain"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->normalRect, placement.normalRect);
    EXPECT_EQ(read->showState, WindowPlacement::ShowState::Maximized);
    EXPECT_EQ(read->normalRectAt(120), placement.normalRect);
    // Written at 120 pixels per inch and read back at 96, the size scales by 96/120: 640*0.8=512
    // and 480*0.8=384, while the position stays put.
    EXPECT_EQ(read->normalRectAt(96), QRect(10, 20, 512, 384)) << "sizes follow the resolution";

    // Damaged values: empty, too few numbers, non-numbers, and a right edge (5) left of the left
    // edge (10).
    for (const char *damaged : {"", "1,2,3", "a,b,c,d", "10,10,5,50"}) {
        store.writeString(QStringLiteral("frmMain\\NormPos"), QLatin1String(damaged));
        EXPECT_FALSE(WindowPlacement::read(store, QStringLiteral("frmMain"))) << damaged;
    }
}

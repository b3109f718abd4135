/*
 * Tests how ReportSettings is written to and read from its XML file, and the ColorIdentifiers
 * table it uses for colours. Saving writes each property as an element under TReportSettings. A
 * colour is written as its identifier when it has one and as a decimal otherwise. Loading applies
 * each element it finds and keeps the object's value for any it does not find. A file that cannot
 * be read as a whole changes nothing.
 */
#include "output/report_settings.h"

#include "output/color_identifiers.h"
#include "output/export_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

class ReportSettingsTest : public ::testing::Test
{
  protected:
    QString path() const { return dir.filePath(QStringLiteral("reportsettings.ini")); }
    // A failed open marks the test failed but returns only from this helper.
    void writeFile(const QByteArray &bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(ReportSettingsTest, DefaultsAreWrittenAsIdentifiersInPropertyOrder)
{
    ASSERT_TRUE(ReportSettings::defaults().save(path()));
    const QString text = QString::fromUtf8(readFile(path()));
    const char *expected = "<TReportSettings>\n"
                           "  <HeaderColor>clBlack</HeaderColor>\n"
                           "  <HeaderBGColor>clInfoBk</HeaderBGColor>\n"
                           "  <Font>Courier New</Font>\n"
                           "  <FontSize>10</FontSize>\n"
                           "  <Color>clBlack</Color>\n"
                           "  <BGColor>clWhite</BGColor>\n"
                           "  <MaxCellWidth>400</MaxCellWidth>\n"
                           "  <LandscapeOrientation>True</LandscapeOrientation>\n"
                           "</TReportSettings>\n";
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
        << text.toStdString();
    // The elements follow the property order; colours that have identifiers are written by name,
    // and the orientation as True or False.
    EXPECT_TRUE(text.endsWith(QString::fromLatin1(expected))) << text.toStdString();
}

TEST_F(ReportSettingsTest, RoundTripKeepsCustomColoursAsDecimalsAndLeavesOutAnEmptyFont)
{
    ReportSettings s = ReportSettings::defaults();
    s.headerColor = ColorIdentifiers::fromColor(QColor(1, 2, 3)); // no identifier
    s.headerBGColor = *ColorIdentifiers::valueOf(QStringLiteral("clHighlight"));
    s.font.clear();
    s.fontSize = 12;
    s.color = *ColorIdentifiers::valueOf(QStringLiteral("clMoneyGreen"));
    s.bgColor = ColorIdentifiers::fromColor(QColor(250, 240, 230));
    s.maxCellWidth = 9999;
    s.landscapeOrientation = false;
    ASSERT_TRUE(s.save(path()));
    const QString text = QString::fromUtf8(readFile(path()));
    // QColor(1, 2, 3) has no identifier, so it is stored as 3 × 65536 + 2 × 256 + 1 = 197121.
    EXPECT_TRUE(text.contains("<HeaderColor>197121</HeaderColor>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<HeaderBGColor>clHighlight</HeaderBGColor>"));
    EXPECT_TRUE(text.contains("<Color>clMoneyGreen</Color>"));
    EXPECT_TRUE(text.contains("<LandscapeOrientation>False</LandscapeOrientation>"));
    // An empty font writes no Font element at all; "FontSize>" does not contain "Font>", so only
    // that element is checked.
    EXPECT_FALSE(text.contains("Font>"));

    ReportSettings read;
    // Absent from the file, so load must leave this value in place.
    read.font = QStringLiteral("kept"); // no element: the old value stays
    ASSERT_TRUE(read.load(path()));
    ReportSettings expected = s;
    expected.font = QStringLiteral("kept");
    EXPECT_EQ(read, expected);
    EXPECT_EQ(ColorIdentifiers::toColor(read.headerColor), QColor(1, 2, 3));
}

TEST_F(ReportSettingsTest, MissingElementsKeepTheValuesTheObjectHad)
{
    writeFile("<?xml version=\"1.0\"?>\n<TReportSettings>\n"
              "<Font>Arial</Font><Unknown>x</Unknown><Color>255</Color>"
              "<MaxCellWidth>not a number</MaxCellWidth>\n</TReportSettings>\n");
    ReportSettings fresh;
    // The unknown element is ignored and each present, readable element is applied.
    ASSERT_TRUE(fresh.load(path()));
    EXPECT_EQ(fresh.font, "Arial");
    // 255 read as a decimal colour is pure red, so red is the low byte.
    EXPECT_EQ(ColorIdentifiers::toColor(fresh.color), QColor(255, 0, 0));
    // The font size, header ground and orientation were absent and keep a new object's zero and
    // false; the unreadable width also stays 0.
    EXPECT_EQ(fresh.fontSize, 0);
    EXPECT_EQ(fresh.maxCellWidth, 0);
    EXPECT_EQ(fresh.headerBGColor, 0);
    EXPECT_FALSE(fresh.landscapeOrientation);
}

TEST_F(ReportSettingsTest, AMissingOrDamagedFileFailsAndChangesNothing)
{
    const ReportSettings before = ReportSettings::defaults();
    const QByteArray files[] = {
        {},                                               // absent
        "not xml at all",                                 // unreadable
        "<Other><FontSize>20</FontSize></Other>",         // another document
        "<TReportSettings><FontSize>20</FontSize><Font>", // cut short
    };
    for (const QByteArray &bytes : files) {
        QFile::remove(path());
        if (!bytes.isEmpty())
            writeFile(bytes);
        // Each load starts from the defaults, so any change would show.
        ReportSettings s = before;
        QString error;
        EXPECT_FALSE(s.load(path(), &error)) << bytes.constData();
        EXPECT_FALSE(error.isEmpty());
        // Even the cut-short file, whose FontSize 20 comes before the break, leaves fontSize
        // alone, so nothing is applied until the whole file has been read.
        EXPECT_EQ(s, before) << bytes.constData();
    }
}

TEST(ColorIdentifiers, HoldTheFiftyIdentifiersWithDistinctValues)
{
    const auto &entries = ColorIdentifiers::entries();
    ASSERT_EQ(entries.size(), 50u);
    EXPECT_STREQ(entries.front().identifier, "clBlack");
    EXPECT_STREQ(entries.back().identifier, "clMenuHighlight");
    for (const auto &e : entries) {
        // For every entry, identifier and value map to each other both ways, which rules out two
        // entries sharing a value or a name.
        EXPECT_EQ(ColorIdentifiers::identifierOf(e.value), QString::fromLatin1(e.identifier));
        EXPECT_EQ(ColorIdentifiers::valueOf(QString::fromLatin1(e.identifier)), e.value);
    }
    EXPECT_EQ(ColorIdentifiers::toColor(ColorIdentifiers::clSilver), QColor(192, 192, 192));
    EXPECT_EQ(ColorIdentifiers::toColor(*ColorIdentifiers::valueOf("clRed")), QColor(255, 0, 0));
    // clInfoBk is checked as its raw value and through its display name.
    EXPECT_EQ(ColorIdentifiers::clInfoBk, -16777192);
    EXPECT_EQ(ColorIdentifiers::displayNameOf(ColorIdentifiers::clInfoBk), "Tooltip background");
}

} // namespace

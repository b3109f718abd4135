/*
 * Tests the report settings dialog over a settings file in a temporary folder: the defaults it
 * shows on first use, the ranges of its spin boxes, what OK and Cancel write, how it reads a file
 * with missing elements, the custom entry of a colour box, the fixed-width font filter and a save
 * that fails. OK writes the file and Cancel leaves it untouched. Each new dialog reads what the
 * last OK saved.
 */
#include "output/widgets/report_settings_dialog.h"

#include "output/color_identifiers.h"
#include "output/export_fixture.h"
#include "output/widgets/color_picker_box.h"
#include "support/fake_message_service.h"

#include <QCheckBox>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace
{

class ReportSettingsDialogTest : public ::testing::Test
{
  protected:
    // Each test gets its own empty folder, so the first dialog finds no file.
    QString file() const { return dir.filePath(QStringLiteral("reportsettings.ini")); }

    QTemporaryDir dir;
    FakeMessageService messages;
};

TEST_F(ReportSettingsDialogTest, FirstUseShowsTheDefaultsAndOkWritesAllEightElements)
{
    ReportSettingsDialog d(file(), messages);
    EXPECT_EQ(d.objectName(), "frmReportSettings");
    EXPECT_EQ(d.windowTitle(), "Report Settings");
    QStringList groups;
    // Group boxes in child order: header, data, then general.
    for (QGroupBox *g : d.findChildren<QGroupBox *>())
        groups << g->title();
    EXPECT_EQ(groups, QStringList({"Header columns", "Data columns", "General settings"}));
    EXPECT_TRUE(d.landscapeButton()->isChecked());
    EXPECT_EQ(d.fontName(), "Courier New");
    EXPECT_EQ(d.fontSizeBox()->value(), 10);
    EXPECT_EQ(d.maxCellWidthBox()->value(), 400);
    EXPECT_EQ(d.headerColorBox()->currentText(), "Black");
    EXPECT_EQ(d.headerBackgroundBox()->currentText(), "Tooltip background");
    EXPECT_EQ(d.colorBox()->currentText(), "Black");
    EXPECT_EQ(d.backgroundBox()->currentText(), "White");
    EXPECT_EQ(d.fontSizeBox()->minimum(), 4);
    EXPECT_EQ(d.fontSizeBox()->maximum(), 64);
    EXPECT_EQ(d.maxCellWidthBox()->minimum(), 10);
    EXPECT_EQ(d.maxCellWidthBox()->maximum(), 9999);

    // Accepting saves; the file then holds each of the eight elements and loads back equal to the
    // defaults.
    d.accept();
    const QString text = QString::fromUtf8(readFile(file()));
    for (const char *element : {"HeaderColor", "HeaderBGColor", "Font", "FontSize", "Color",
                                "BGColor", "MaxCellWidth", "LandscapeOrientation"})
        EXPECT_TRUE(text.contains(QStringLiteral("<%1>").arg(QLatin1String(element)))) << element;
    ReportSettings saved;
    ASSERT_TRUE(saved.load(file()));
    EXPECT_EQ(saved, ReportSettings::defaults());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ReportSettingsDialogTest, CancelSavesNothingAndPortraitIsRememberedAfterOk)
{
    {
        ReportSettingsDialog d(file(), messages);
        d.portraitButton()->setChecked(true);
        d.reject();
    }
    // The rejected dialog wrote no file.
    EXPECT_FALSE(QFile::exists(file()));
    {
        ReportSettingsDialog d(file(), messages);
        d.portraitButton()->setChecked(true);
        d.fontSizeBox()->setValue(12);
        d.accept();
        EXPECT_FALSE(d.settings().landscapeOrientation);
    }
    // A new dialog reads the file the accepted one saved.
    ReportSettingsDialog again(file(), messages);
    EXPECT_TRUE(again.portraitButton()->isChecked());
    EXPECT_EQ(again.fontSizeBox()->value(), 12);
}

TEST_F(ReportSettingsDialogTest, ZeroValuesOfAnIncompleteFileAreRaisedToTheMinimums)
{
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only Font is present, so every other field keeps the zero or false of a settings object that
    // starts empty.
    f.write("<TReportSettings><Font>Serif</Font></TReportSettings>");
    f.close();
    ReportSettingsDialog d(file(), messages);
    // A stored 0 is raised to the box minimum: 4 for the font size and 10 for the cell width.
    EXPECT_EQ(d.fontSizeBox()->value(), 4);
    EXPECT_EQ(d.maxCellWidthBox()->value(), 10);
    // Colour value 0 shows as Black, and an absent orientation reads as portrait.
    EXPECT_EQ(d.headerBackgroundBox()->currentText(), "Black");
    EXPECT_EQ(d.backgroundBox()->currentText(), "Black");
    EXPECT_TRUE(d.portraitButton()->isChecked());
    EXPECT_EQ(d.fontName(), "Serif");
}

TEST_F(ReportSettingsDialogTest, ACustomColourShowsAsCustomAndIsStoredAsADecimal)
{
    ReportSettingsDialog d(file(), messages);
    ColorPickerBox *box = d.backgroundBox();
    EXPECT_EQ(box->itemText(box->customEntryIndex()), "Custom...");
    // The 50 named colours plus the Custom... entry make 51.
    EXPECT_EQ(box->count(), 51);
    // The chooser is replaced, so picking Custom... returns this colour without a modal dialog.
    box->setColorChooser([](const QColor &) { return QColor(10, 20, 30); });
    box->setCurrentIndex(box->customEntryIndex());
    Q_EMIT box->activated(box->customEntryIndex());
    EXPECT_EQ(box->currentText(), "Custom");
    // A cancelled colour dialog keeps the custom colour.
    box->setColorChooser([](const QColor &) { return std::nullopt; });
    Q_EMIT box->activated(box->customEntryIndex());
    EXPECT_EQ(box->currentText(), "Custom");
    d.accept();
    // The colour is stored as the decimal 30 × 65536 + 20 × 256 + 10 = 1971210, with blue in the
    // high byte and red in the low.
    EXPECT_TRUE(QString::fromUtf8(readFile(file())).contains("<BGColor>1971210</BGColor>"));

    ReportSettingsDialog again(file(), messages);
    // On reading back, a value with no identifier shows as Custom and converts to the same colour.
    EXPECT_EQ(again.backgroundBox()->currentText(), "Custom");
    EXPECT_EQ(ColorIdentifiers::toColor(again.backgroundBox()->colorValue()), QColor(10, 20, 30));
}

TEST_F(ReportSettingsDialogTest, FixedWidthFontsOnlyFiltersTheFontPicker)
{
    ReportSettingsDialog d(file(), messages);
    EXPECT_EQ(d.fixedFontsOnlyBox()->text(), "D&isplay fixed width fonts only");
    EXPECT_EQ(d.fontBox()->fontFilters(), QFontComboBox::AllFonts);
    d.fixedFontsOnlyBox()->setChecked(true);
    EXPECT_EQ(d.fontBox()->fontFilters(), QFontComboBox::MonospacedFonts);
    EXPECT_EQ(d.fontName(), "Courier New") << "the chosen name stays";
    d.fixedFontsOnlyBox()->setChecked(false);
    EXPECT_EQ(d.fontBox()->fontFilters(), QFontComboBox::AllFonts);
}

TEST_F(ReportSettingsDialogTest, AFailedSaveIsReportedAndTheDialogStillCloses)
{
    // The folders in this path do not exist, so the save fails.
    ReportSettingsDialog d(dir.filePath(QStringLiteral("no/such/folder/rs.ini")), messages);
    d.accept();
    // The failure shows one error message but does not keep the dialog open.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
}

} // namespace

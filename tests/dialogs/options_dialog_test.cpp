/*
 * Tests the options dialog against a settings file in a temporary folder. open() builds a new
 * SettingsStore over that file, loads the option values through SettingsSection and shows the
 * dialog over them, so each call starts from what is on disk. OK must write every value to the
 * file at once and update the in-memory OptionValues, while Cancel must change neither. Stored
 * values outside the allowed ranges are pulled into range for display, and an unknown compression
 * code leaves the list unselected.
 */
#include "dialogs/widgets/options_dialog.h"

#include "core/settings_section.h"
#include "core/settings_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

class OptionsDialogTest : public ::testing::Test
{
  protected:
    // The file is in this test's own temporary folder, so tests never share settings.
    QString settingsFile() const { return m_dir.filePath("settings.ini"); }

    /// The options as start-up reads them, the dialog shown over them.
    void open()
    {
        // Each call reads the file again, so a second open() sees what the previous OK wrote.
        m_store = std::make_unique<SettingsStore>(settingsFile());
        m_options = SettingsSection(*m_store).loadOptions();
        m_dialog = std::make_unique<OptionsDialog>(m_options, *m_store);
        m_dialog->show();
    }

    QByteArray fileBytes() const
    {
        QFile f(settingsFile());
        // A missing file reads as empty bytes, so a comparison still works before anything has
        // been written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;
    // The dialog is given this copy, and OK updates it in place, as the tests check right after
    // clicking.
    OptionValues m_options;
    std::unique_ptr<OptionsDialog> m_dialog;
};

TEST_F(OptionsDialogTest, WithoutASettingsFileShowsTheDefaults)
{
    open();
    EXPECT_EQ(m_dialog->objectName(), "frmOptions");
    EXPECT_EQ(m_dialog->windowTitle(), "Options");
    // Defaults with no file: 15 and 300, compression Normal, marker off. The spin box ends checked
    // are 1 and 900.
    EXPECT_EQ(m_dialog->connectionTimeoutEdit()->value(), 15);
    EXPECT_EQ(m_dialog->commandTimeoutEdit()->value(), 300);
    EXPECT_EQ(m_dialog->compressionList()->currentText(), "Normal");
    EXPECT_FALSE(m_dialog->compressionList()->isEditable());
    EXPECT_FALSE(m_dialog->showNullMarkerBox()->isChecked());
    EXPECT_EQ(m_dialog->showNullMarkerBox()->text(), "Show NULL values as &NULL");
    EXPECT_EQ(m_dialog->connectionTimeoutEdit()->minimum(), 1);
    EXPECT_EQ(m_dialog->commandTimeoutEdit()->maximum(), 900);
}

TEST_F(OptionsDialogTest, OkWritesEveryValueAndTheMemoryCopy)
{
    open();
    m_dialog->connectionTimeoutEdit()->setValue(20);
    m_dialog->commandTimeoutEdit()->setValue(45);
    // Index 2 is stored as 3 and index 0 later as 1, so the stored code is the list index plus
    // one; an unselected list (-1) stores 0.
    m_dialog->compressionList()->setCurrentIndex(2);
    m_dialog->showNullMarkerBox()->setChecked(true);
    m_dialog->okButton()->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_options.connectionTimeout, 20);
    EXPECT_EQ(m_options.commandTimeout, 45);
    EXPECT_EQ(m_options.compression, 3);

    // Flushed at once: a fresh store reads them from the file.
    SettingsStore reread(settingsFile());
    EXPECT_EQ(reread.readInteger("Settings\\ConnectionTimeout", 0), 20);
    EXPECT_EQ(reread.readInteger("Settings\\CommandTimeout", 0), 45);
    EXPECT_EQ(reread.readInteger("Settings\\Compression", 0), 3);
    // The checkbox is stored as 1 or 0; the -1 fallback shows whether the key was written at all.
    EXPECT_EQ(reread.readInteger("Settings\\ShowNullMarker", -1), 1);

    // "Minimum" gives 1, and the marker goes back off.
    open();
    EXPECT_TRUE(m_dialog->showNullMarkerBox()->isChecked());
    EXPECT_EQ(m_dialog->compressionList()->currentText(), "Maximum");
    m_dialog->compressionList()->setCurrentIndex(0);
    m_dialog->showNullMarkerBox()->setChecked(false);
    m_dialog->okButton()->click();
    SettingsStore again(settingsFile());
    EXPECT_EQ(again.readInteger("Settings\\Compression", 0), 1);
    EXPECT_EQ(again.readInteger("Settings\\ShowNullMarker", -1), 0);
}

TEST_F(OptionsDialogTest, CancelChangesNeitherTheFileNorTheMemoryCopy)
{
    open();
    // A first OK writes the file so there are bytes to compare. isDirty then shows that Cancel
    // left no unsaved change waiting in the store.
    m_dialog->okButton()->click();
    const QByteArray before = fileBytes();
    open();
    const OptionValues shown = m_options;
    m_dialog->connectionTimeoutEdit()->setValue(99);
    m_dialog->compressionList()->setCurrentIndex(0);
    m_dialog->showNullMarkerBox()->setChecked(true);
    m_dialog->cancelButton()->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_EQ(m_options.connectionTimeout, shown.connectionTimeout);
    EXPECT_EQ(m_options.compression, shown.compression);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_FALSE(m_store->isDirty());
}

TEST_F(OptionsDialogTest, StoredValuesOutsideTheRangesAreShownInRangeAndCompressionUnselected)
{
    {
        // The seeding store is in its own scope, so it is gone before open() reads the same file.
        SettingsStore seed(settingsFile());
        seed.writeInteger("Settings\\ConnectionTimeout", 0);
        seed.writeInteger("Settings\\CommandTimeout", 5000);
        seed.writeInteger("Settings\\Compression", 7);
    }
    open();
    // 0 is raised to the minimum 1, 5000 is lowered to 900, and 7 matches no list entry.
    EXPECT_EQ(m_dialog->connectionTimeoutEdit()->value(), 1);
    EXPECT_EQ(m_dialog->commandTimeoutEdit()->value(), 900);
    EXPECT_EQ(m_dialog->compressionList()->currentIndex(), -1);

    // Typed text outside the range is brought back into it before it is stored.
    QLineEdit *typed = m_dialog->connectionTimeoutEdit()->findChild<QLineEdit *>();
    ASSERT_NE(typed, nullptr);
    // Text typed into the spin box's line edit is not yet its value; OK must still take it, with
    // 4000 clamped to 900.
    typed->setText("4000");
    m_dialog->okButton()->click();
    EXPECT_EQ(m_options.connectionTimeout, 900);
    EXPECT_EQ(m_options.commandTimeout, 900);
    EXPECT_EQ(m_options.compression, 0);
    SettingsStore reread(settingsFile());
    EXPECT_EQ(reread.readInteger("Settings\\Compression", -1), 0);
    EXPECT_EQ(reread.readInteger("Settings\\ConnectionTimeout", -1), 900);
}

} // namespace
